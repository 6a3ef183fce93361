#include "desktop/SleepBlocker.h"
#include "app/Settings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct State {
    bool inFlight = false;
    bool assertionPending = false;
    SleepBlocker::RiskPrompt prompt;
};
State& state() {
    return platform::processWide<State>();
}
platform::PowerManagement* power() {
    return platform::services().find<platform::PowerManagement>();
}
void postSettingsChanged() {
    if (auto* center = platform::services().find<platform::NotificationCenter>())
        center->post(Settings::changedNotification);
}
void finish(const std::function<void(bool)>& completion, bool ok) {
    state().inFlight = false;
    if (completion) completion(ok);
}

void applyToggle(bool on, std::function<void(bool)> completion) {
    platform::PowerManagement* pm = power();
    if (!pm) {
        platform::log("Tovrika SleepBlocker: no power service — keep-awake unchanged");
        platform::service<platform::Scheduler>().async([completion] { finish(completion, false); });
        return;
    }
    if (!on) {
        pm->releaseLidSleep();
        Settings::shared().set(false, Settings::Key::sleepBlockerEnabled);
        platform::service<platform::Scheduler>().async([completion] { finish(completion, true); });
        return;
    }
    pm->inhibitLidSleep(SleepBlocker::assertionName, [completion](bool ok, const QString& error) {
        if (ok)
            Settings::shared().set(true, Settings::Key::sleepBlockerEnabled);
        else
            platform::log("Tovrika SleepBlocker: inhibitor lock refused: " + error.trimmed());
        finish(completion, ok);
    });
}
} // namespace

bool SleepBlocker::isDisableSleepOnBatteryActive() {
    platform::PowerManagement* pm = power();
    return pm && pm->lidSleepInhibited();
}

void SleepBlocker::setAssertion(bool on) {
    platform::PowerManagement* pm = power();
    if (!pm) return;
    if (!on) return pm->releaseLidSleep();
    if (pm->lidSleepInhibited() || state().assertionPending) return;
    state().assertionPending = true;
    pm->inhibitLidSleep(assertionName, [](bool, const QString&) { state().assertionPending = false; });
}

bool SleepBlocker::assertionHeld() {
    return isDisableSleepOnBatteryActive();
}

std::optional<QString> SleepBlocker::currentPowerSource() {
    platform::PowerManagement* pm = power();
    if (!pm) return std::nullopt;
    const std::optional<bool> battery = pm->onBattery();
    if (!battery) return std::nullopt;
    return *battery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
}

void SleepBlocker::sleepDisplayNow() {
    platform::PowerManagement* pm = power();
    if (!pm || !pm->turnDisplayOff()) platform::log("Tovrika SleepBlocker: could not turn the display off");
}

bool SleepBlocker::isRequestInFlight() {
    return state().inFlight;
}

void SleepBlocker::setRiskPrompt(RiskPrompt prompt) {
    state().prompt = std::move(prompt);
}

void SleepBlocker::requestToggle(bool on, std::function<void(bool)> completion) {
    // Two quick toggles would otherwise finish in any order and leave the flag and the system
    // disagreeing.
    if (state().inFlight) {
        platform::log("Tovrika SleepBlocker: a keep-awake request is still running — this one is ignored");
        platform::service<platform::Scheduler>().async([completion] {
            if (completion) completion(false);
        });
        return;
    }
    state().inFlight = true;
    if (on && !Settings::shared().flag(Settings::Key::sleepBlockerRiskAccepted, false)) {
        platform::service<platform::Scheduler>().async([completion] {
            auto answer = [completion](bool accepted) {
                if (accepted) Settings::shared().set(true, Settings::Key::sleepBlockerRiskAccepted);
                postSettingsChanged();
                if (accepted)
                    applyToggle(true, completion);
                else
                    finish(completion, false);
            };
            if (state().prompt)
                state().prompt(answer);
            else
                answer(false);
        });
        return;
    }
    applyToggle(on, std::move(completion));
}

} // namespace tovrika
