#include "platform/Services.h"

namespace tovrika::platform {

Registry& services() {
    static Registry registry;
    return registry;
}

} // namespace tovrika::platform
