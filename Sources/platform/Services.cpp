#include "platform/Services.h"

namespace tovrika::platform {

Registry& services() {
    // static: the one registry that every world is installed into. Never destroyed: main() and the
    // tests empty it while the libraries its services use are still there. A process that ends from
    // inside its loop (its display went away) leaves its services to the system, since their
    // destructors would call into libraries already torn down at exit (a bus call then waits for
    // ever).
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace tovrika::platform
