#include "startmenu/launcher/AppLauncherProvider.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace tovrika {

AppLauncherProvider::AppLauncherProvider(startmenu::AppLauncherServices services)
    : launcher_(std::make_unique<startmenu::AppLauncher>(services)) {
    // Once the event loop runs: the scan goes to a worker and the first opening finds the list made.
    if (auto* scheduler = services.scheduler)
        scheduler->async([launcher = QPointer<startmenu::AppLauncher>(launcher_.get())] {
            if (launcher) launcher->prime();
        });
}

AppLauncherProvider::~AppLauncherProvider() = default;

void AppLauncherProvider::openAppLauncher() {
    launcher_->open();
}

void AppLauncherProvider::closeAppLauncher() {
    launcher_->close();
}

} // namespace tovrika
