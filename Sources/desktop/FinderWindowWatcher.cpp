#include "desktop/FinderWindowWatcher.h"
#include "platform/Services.h"

namespace tovrika {

FinderWindowWatcher& FinderWindowWatcher::shared() {
    return platform::processWide<FinderWindowWatcher>();
}

} // namespace tovrika
