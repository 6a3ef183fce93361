#include "app/SuiteShell.h"
#include "help/HelpWindow.h"
#include "platform/Log.h"
#include "settings/SettingsWindow.h"
#include "ui/HUDOverlay.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateManager.h"
#include "webapp/WebAppCreator.h"

namespace tovrika {

void SuiteShell::showMessage(const QString& text) {
    HUDOverlay::shared().show(text);
}
void SuiteShell::openSettingsWindow() {
    SettingsWindow::shared().show();
}
void SuiteShell::showHelpWindow() {
    HelpWindowController::showShared();
}
void SuiteShell::startUpdateManager() {
    // Offers and alerts need the dialogs before the first check can answer.
    UpdateDialogs::install(UpdateManager::shared());
    UpdateManager::shared().start();
}
void SuiteShell::checkForUpdates() {
    UpdateManager::shared().checkNow();
}
void SuiteShell::createWebApp() {
    WebAppCreator::promptAndCreate();
}

void SuiteShell::notBuiltYet(const QString& what) {
    if (reported_.contains(what)) return;
    reported_.insert(what);
    platform::log(QStringLiteral("Tovrika: the %1 is not part of this build yet").arg(what));
}

} // namespace tovrika
