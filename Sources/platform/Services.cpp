#include "platform/Services.h"

namespace tovrika::platform {

Registry& services() {
    static Registry registry; // static: the one registry that every world is installed into
    return registry;
}

} // namespace tovrika::platform
