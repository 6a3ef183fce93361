#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

// Keeping the computer awake with the lid closed: the one way to switch it. On Linux the mode is
// the suite's own logind inhibitor lock on the lid switch and sleep, so it lasts as long as the
// suite runs.
struct SleepBlocker {
    SleepBlocker() = delete;
    static constexpr const char* assertionName = "Tovrika: keep system awake (lid close)";

    // Whether the lock is held now.
    static bool isDisableSleepOnBatteryActive();
    // Takes or releases the lock.
    static void setAssertion(bool on);
    static bool assertionHeld();
    // "Battery Power" or "AC Power", or nothing when the system gives no source.
    static std::optional<QString> currentPowerSource();
    static void sleepDisplayNow();
    // Switches keeping awake on or off, stores sleepBlockerEnabled and reports success on the
    // main queue. A request made while another is still running is ignored (reported false).
    static void requestToggle(bool on, std::function<void(bool)> completion);
    static bool isRequestInFlight();

    // The risk warning: shown on the main queue, it answers whether the user accepted. The shell
    // installs the dialog; without one, switching on is declined.
    using RiskPrompt = std::function<void(std::function<void(bool accepted)> answer)>;
    static void setRiskPrompt(RiskPrompt prompt);
};

} // namespace tovrika
