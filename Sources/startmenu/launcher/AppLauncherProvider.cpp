#include "startmenu/launcher/AppLauncherProvider.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "startmenu/launcher/AppLauncher.h"

namespace tovrika {

AppLauncherProvider::AppLauncherProvider() {
    // Once the event loop runs: the scan goes to a worker and the first opening finds the list made.
    if (auto* scheduler = platform::services().find<platform::Scheduler>())
        scheduler->async([] { startmenu::AppLauncher::shared().prime(); });
}

void AppLauncherProvider::openAppLauncher() {
    startmenu::AppLauncher::shared().open();
}

void AppLauncherProvider::closeAppLauncher() {
    startmenu::AppLauncher::shared().close();
}

} // namespace tovrika
