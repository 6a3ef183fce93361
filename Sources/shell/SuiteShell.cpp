#include "shell/SuiteShell.h"
#include "help/HelpWindow.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "settings/SettingsWindow.h"
#include "ui/HUDOverlay.h"
#include "updates/UpdateDialogs.h"
#include "updates/UpdateManager.h"
#include "webapp/WebAppCreator.h"

namespace tovrika {

SuiteShell::SuiteShell(SettingsWindow& settingsWindow, HUDOverlay& hud, UpdateManager& updates,
                       HelpServices help)
    : settingsWindow_(settingsWindow), hud_(hud), updates_(updates), help_(help) {}

void SuiteShell::showMessage(const QString& text) {
    hud_.show(text);
}
void SuiteShell::openSettingsWindow() {
    settingsWindow_.show();
}
void SuiteShell::showHelpWindow() {
    help_.show();
}
void SuiteShell::startUpdateManager() {
    // Offers and alerts need the dialogs before the first check can answer.
    UpdateDialogs::install(updates_);
    updates_.start();
}
void SuiteShell::checkForUpdates() {
    updates_.checkNow();
}
void SuiteShell::createWebApp() {
    auto& r = platform::services();
    WebAppCreator::promptAndCreate({r.find<platform::ApplicationHost>(), r.find<platform::Workspace>(),
                                    r.find<platform::Bundle>(), r.find<platform::Defaults>()});
}

} // namespace tovrika
