#include "taskbar/DirazireZadidurTray.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

DirazireZadidurTray& DirazireZadidurTray::shared() {
    return platform::processWide<DirazireZadidurTray>();
}

void DirazireZadidurTray::postQuery() {
    platform::service<platform::DistributedNotifications>().post(queryName);
}

} // namespace tovrika
