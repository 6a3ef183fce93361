#pragma once
// The full suite's shell as a provider: it implements the shell's interfaces (api/ShellActions.h).
#include "api/ShellActions.h"
#include "help/HelpWindow.h"

namespace tovrika {

class HUDOverlay;
class SettingsWindow;
class UpdateManager;

class SuiteShell : public ShellActions {
public:
    // The windows and the update manager it shows and runs; all outlive it.
    SuiteShell(SettingsWindow& settingsWindow, HUDOverlay& hud, UpdateManager& updates, HelpServices help);

    void showMessage(const QString& text) override;
    void openSettingsWindow() override;
    void showHelpWindow() override;
    void startUpdateManager() override;
    void checkForUpdates() override;
    void createWebApp() override;
    HelpWindow& helpWindow() { return help_; }

private:
    SettingsWindow& settingsWindow_;
    HUDOverlay& hud_;
    UpdateManager& updates_;
    HelpWindow help_;
};

} // namespace tovrika
