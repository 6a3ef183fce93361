#include "taskbar/DirazireZadidurTray.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

DirazireZadidurTray& DirazireZadidurTray::shared() {
    static DirazireZadidurTray tray;
    return tray;
}

void DirazireZadidurTray::postQuery() { platform::service<platform::DistributedNotifications>().post(queryName); }

} // namespace tovrika
