#include "startmenu/view/StartMenuSessionActions.h"
#include "platform/Scheduler.h"
#include "platform/SessionPower.h"
#include "startmenu/view/StartMenuDialogs.h"
#include "startmenu/view/StartMenuStage.h"

namespace tovrika::startmenu {

void StartMenuSessionActions::startToggleSleepBlocker() {
    KeepAwakeSwitch& keepAwake = stage_.peers().keepAwake;
    std::weak_ptr<bool> alive = stage_.aliveToken();
    keepAwake.requestToggle(!keepAwake.isOn(), [this, alive](bool) {
        scheduler_.async([this, alive] {
            if (alive.expired() || !*alive.lock()) return;
            stage_.refreshStartMenu();
        });
    });
}

void StartMenuSessionActions::startLockScreen() {
    stage_.closeStartMenu();
    if (power_) power_->lockScreen();
}

void StartMenuSessionActions::confirmPower(const QString& question, const QString& button,
                                           bool (platform::SessionPower::*request)()) {
    stage_.closeStartMenu();
    const auto& confirm = stage_.hooks().confirmPower;
    if (!confirm || !confirm(question, button)) return;
    if (power_) (power_->*request)();
}

void StartMenuSessionActions::startLogOut() {
    confirmPower(menuText("Log out?"), menuText("Log out"), &platform::SessionPower::logOut);
}

void StartMenuSessionActions::startRestart() {
    confirmPower(menuText("Restart the computer?"), menuText("Restart"), &platform::SessionPower::restart);
}

void StartMenuSessionActions::startShutdown() {
    confirmPower(menuText("Shut down the computer?"), menuText("Shut down"),
                 &platform::SessionPower::shutDown);
}

} // namespace tovrika::startmenu
