#include "app/SuiteShell.h"
#include "app/HUDOverlay.h"
#include "platform/Log.h"

namespace tovrika {

void SuiteShell::showMessage(const QString& text) {
    HUDOverlay::shared().show(text);
}
void SuiteShell::openSettingsWindow() {
    notBuiltYet("settings window");
}
void SuiteShell::showHelpWindow() {
    notBuiltYet("help window");
}
void SuiteShell::startUpdateManager() {
    notBuiltYet("update manager");
}
void SuiteShell::checkForUpdates() {
    notBuiltYet("update manager");
}
void SuiteShell::createWebApp() {
    notBuiltYet("web-app creator");
}

void SuiteShell::notBuiltYet(const QString& what) {
    if (reported_.contains(what)) return;
    reported_.insert(what);
    platform::log(QStringLiteral("Tovrika: the %1 is not part of this build yet").arg(what));
}

} // namespace tovrika
