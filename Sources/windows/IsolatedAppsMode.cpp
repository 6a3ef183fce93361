#include "windows/IsolatedAppsMode.h"
#include "platform/Services.h"

namespace tovrika {

IsolatedAppsMode& IsolatedAppsMode::shared() {
    return platform::processWide<IsolatedAppsMode>();
}

} // namespace tovrika
