#include "startmenu/launcher/AppLauncherProvider.h"
#include "startmenu/launcher/AppLauncher.h"

namespace tovrika {

void AppLauncherProvider::openAppLauncher() {
    startmenu::AppLauncher::shared().open();
}

void AppLauncherProvider::closeAppLauncher() {
    startmenu::AppLauncher::shared().close();
}

} // namespace tovrika
