#pragma once
// The power rows: keeping the computer awake with the lid closed, locking the screen, and logging
// out, restarting and shutting down after the user confirms.
#include <QString>

namespace tovrika::platform {
class SessionPower;
}

namespace tovrika::startmenu {

class StartMenuStage;

class StartMenuSessionActions {
public:
    explicit StartMenuSessionActions(StartMenuStage& stage) : stage_(stage) {}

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

    StartMenuStage& stage_;
};

} // namespace tovrika::startmenu
