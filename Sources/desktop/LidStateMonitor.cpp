#include "desktop/LidStateMonitor.h"
#include "platform/Services.h"

namespace tovrika {

LidStateMonitor& LidStateMonitor::shared() {
    return platform::processWide<LidStateMonitor>();
}

} // namespace tovrika
