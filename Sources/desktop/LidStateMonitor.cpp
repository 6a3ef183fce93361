#include "desktop/LidStateMonitor.h"

namespace tovrika {

LidStateMonitor& LidStateMonitor::shared() {
    static LidStateMonitor monitor;
    return monitor;
}

} // namespace tovrika
