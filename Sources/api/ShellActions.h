#pragma once
// What the full suite's shell offers the other subsystems, one interface per caller's need: its
// on-screen message (the hotkeys, paste to file), the settings window (the tray), the web-app
// creator (the start menu), and all of it for the editions' delegates. `SuiteShell` implements
// them; the composition root hands each caller the one it uses.
#include <QString>

namespace tovrika {

class ShellMessages {
public:
    static constexpr const char* providerName = "shell";
    virtual ~ShellMessages() = default;
    // A transient centred message; callable from any thread.
    virtual void showMessage(const QString& text) = 0;
};

class SettingsWindowOpener {
public:
    virtual ~SettingsWindowOpener() = default;
    virtual void openSettingsWindow() = 0;
};

class WebAppCreation {
public:
    virtual ~WebAppCreation() = default;
    // Asks for an address and builds a web-app bundle for it.
    virtual void createWebApp() = 0;
};

class ShellActions : public ShellMessages, public SettingsWindowOpener, public WebAppCreation {
public:
    virtual void showHelpWindow() = 0;
    virtual void startUpdateManager() = 0;
    virtual void checkForUpdates() = 0;
};

} // namespace tovrika
