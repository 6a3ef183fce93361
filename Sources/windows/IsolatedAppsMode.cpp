#include "windows/IsolatedAppsMode.h"

namespace tovrika {

IsolatedAppsMode& IsolatedAppsMode::shared() {
    static IsolatedAppsMode mode;
    return mode;
}

} // namespace tovrika
