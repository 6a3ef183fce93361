#include "desktop/SleepBlocker.h"
#include "app/Settings.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"

namespace tovrika {

SleepBlocker::SleepBlocker(Settings& settings, RiskPrompt prompt, platform::Scheduler& scheduler,
                           platform::PowerManagement* power, platform::NotificationCenter* notifications)
    : settings_(settings), scheduler_(scheduler), power_(power), notifications_(notifications),
      prompt_(std::move(prompt)) {}

void SleepBlocker::postSettingsChanged() {
    if (notifications_) notifications_->post(Settings::changedNotification);
}

void SleepBlocker::finish(const std::function<void(bool)>& completion, bool ok) {
    inFlight_ = false;
    if (completion) completion(ok);
}

void SleepBlocker::applyToggle(bool on, std::function<void(bool)> completion) {
    platform::PowerManagement* pm = power_;
    if (!pm) {
        platform::log("Tovrika SleepBlocker: no power service — keep-awake unchanged");
        scheduler_.async([this, completion] { finish(completion, false); });
        return;
    }
    if (!on) {
        pm->releaseLidSleep();
        settings_.set(false, Settings::Key::sleepBlockerEnabled);
        scheduler_.async([this, completion] { finish(completion, true); });
        return;
    }
    pm->inhibitLidSleep(assertionName, [this, completion](bool ok, const QString& error) {
        if (ok)
            settings_.set(true, Settings::Key::sleepBlockerEnabled);
        else
            platform::log("Tovrika SleepBlocker: inhibitor lock refused: " + error.trimmed());
        finish(completion, ok);
    });
}

bool SleepBlocker::isDisableSleepOnBatteryActive() const {
    platform::PowerManagement* pm = power_;
    return pm && pm->lidSleepInhibited();
}

void SleepBlocker::setAssertion(bool on) {
    platform::PowerManagement* pm = power_;
    if (!pm) return;
    if (!on) return pm->releaseLidSleep();
    if (pm->lidSleepInhibited() || assertionPending_) return;
    assertionPending_ = true;
    pm->inhibitLidSleep(assertionName, [this](bool, const QString&) { assertionPending_ = false; });
}

bool SleepBlocker::assertionHeld() const {
    return isDisableSleepOnBatteryActive();
}

std::optional<QString> SleepBlocker::currentPowerSource() const {
    platform::PowerManagement* pm = power_;
    if (!pm) return std::nullopt;
    const std::optional<bool> battery = pm->onBattery();
    if (!battery) return std::nullopt;
    return *battery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power");
}

void SleepBlocker::sleepDisplayNow() {
    platform::PowerManagement* pm = power_;
    if (!pm || !pm->turnDisplayOff()) platform::log("Tovrika SleepBlocker: could not turn the display off");
}

void SleepBlocker::requestToggle(bool on, std::function<void(bool)> completion) {
    // Two quick toggles would otherwise finish in any order and leave the flag and the system
    // disagreeing.
    if (inFlight_) {
        platform::log("Tovrika SleepBlocker: a keep-awake request is still running — this one is ignored");
        scheduler_.async([completion] {
            if (completion) completion(false);
        });
        return;
    }
    inFlight_ = true;
    if (on && !settings_.flag(Settings::Key::sleepBlockerRiskAccepted)) {
        scheduler_.async([this, completion] {
            auto answer = [this, completion](bool accepted) {
                if (accepted) settings_.set(true, Settings::Key::sleepBlockerRiskAccepted);
                postSettingsChanged();
                if (accepted)
                    applyToggle(true, completion);
                else
                    finish(completion, false);
            };
            if (prompt_)
                prompt_(answer);
            else
                answer(false);
        });
        return;
    }
    applyToggle(on, std::move(completion));
}

} // namespace tovrika
