#pragma once
// The power rows: keeping the computer awake with the lid closed, locking the screen, and logging
// out, restarting and shutting down after the user confirms.
#include <QString>

namespace tovrika::platform {
class SessionPower;
}

namespace tovrika::startmenu {

class StartMenu;

class StartMenuSessionActions {
public:
    explicit StartMenuSessionActions(StartMenu& menu) : menu_(menu) {}

    // Switches keeping awake; the open menu is rebuilt in place with the new state when the
    // switch answers.
    void startToggleSleepBlocker();
    void startLockScreen();
    void startLogOut();
    void startRestart();
    void startShutdown();

private:
    void confirmPower(const QString& question, const QString& button,
                      bool (platform::SessionPower::*request)());

    StartMenu& menu_;
};

} // namespace tovrika::startmenu
