#pragma once
// The power rows: keeping the computer awake with the lid closed, locking the screen, and logging
// out, restarting and shutting down after the user confirms.
#include <QString>

namespace tovrika::platform {
class Scheduler;
class SessionPower;
} // namespace tovrika::platform

namespace tovrika::startmenu {

class StartMenuStage;

class StartMenuSessionActions {
public:
    // `power` may be absent (null): the rows then only close the menu.
    StartMenuSessionActions(StartMenuStage& stage, platform::Scheduler& scheduler,
                            platform::SessionPower* power)
        : stage_(stage), scheduler_(scheduler), power_(power) {}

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
    platform::Scheduler& scheduler_;
    platform::SessionPower* power_;
};

} // namespace tovrika::startmenu
