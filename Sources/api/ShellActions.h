#pragma once
// What the full suite's shell offers the other subsystems: its on-screen message and the windows
// and services it owns. Installed in the registry; tests install a recording double.
#include <QString>

namespace tovrika {

class ShellActions {
public:
    static constexpr const char* providerName = "shell";
    virtual ~ShellActions() = default;
    // A transient centred message; callable from any thread.
    virtual void showMessage(const QString& text) = 0;
    virtual void openSettingsWindow() = 0;
    virtual void showHelpWindow() = 0;
    virtual void startUpdateManager() = 0;
    virtual void checkForUpdates() = 0;
    // Asks for an address and builds a web-app bundle for it.
    virtual void createWebApp() = 0;
};

} // namespace tovrika
