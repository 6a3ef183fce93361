#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class NotificationCenter;
class PowerManagement;
class Scheduler;
} // namespace platform

// Keeping the computer awake with the lid closed: the one way to switch it. On Linux the mode is
// the suite's own logind inhibitor lock on the lid switch and sleep, so it lasts as long as the
// suite runs.
class SleepBlocker {
public:
    static constexpr const char* assertionName = "Tovrika: keep system awake (lid close)";

    // The risk warning: shown on the main queue, it answers whether the user accepted. Without
    // one, switching on is declined.
    using RiskPrompt = std::function<void(std::function<void(bool accepted)> answer)>;

    // Without a power service nothing is switched; without a notification center the settings
    // window hears of no change.
    SleepBlocker(Settings& settings, RiskPrompt prompt, platform::Scheduler& scheduler,
                 platform::PowerManagement* power, platform::NotificationCenter* notifications);
    SleepBlocker(const SleepBlocker&) = delete;
    SleepBlocker& operator=(const SleepBlocker&) = delete;

    // Whether the lock is held now.
    bool isDisableSleepOnBatteryActive() const;
    // Takes or releases the lock.
    void setAssertion(bool on);
    bool assertionHeld() const;
    // "Battery Power" or "AC Power", or nothing when the system gives no source.
    std::optional<QString> currentPowerSource() const;
    void sleepDisplayNow();
    // Switches keeping awake on or off, stores sleepBlockerEnabled and reports success on the
    // main queue. A request made while another is still running is ignored (reported false).
    void requestToggle(bool on, std::function<void(bool)> completion);
    bool isRequestInFlight() const { return inFlight_; }

private:
    void applyToggle(bool on, std::function<void(bool)> completion);
    void finish(const std::function<void(bool)>& completion, bool ok);

    void postSettingsChanged();

    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::PowerManagement* power_;
    platform::NotificationCenter* notifications_;
    RiskPrompt prompt_;
    bool inFlight_ = false;
    bool assertionPending_ = false;
};

} // namespace tovrika
