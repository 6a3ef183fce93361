#include "desktop/FinderWindowWatcher.h"

namespace tovrika {

FinderWindowWatcher& FinderWindowWatcher::shared() {
    static FinderWindowWatcher watcher;
    return watcher;
}

} // namespace tovrika
