#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

// Keeping the computer awake with the lid closed: the one way to switch it.
struct SleepBlocker {
    SleepBlocker() = delete;
    // Whether the power settings have sleep disabled (a missing line counts as off).
    static bool isDisableSleepOnBatteryActive();
    static void setAssertion(bool on);
    static bool assertionHeld();
    // The providing power source's type ("Battery Power", "AC Power"), or nothing.
    static std::optional<QString> currentPowerSource();
    static void sleepDisplayNow();
    // Switches keeping awake on or off, stores sleepBlockerEnabled and reports success.
    static void requestToggle(bool on, std::function<void(bool)> completion);
};

} // namespace tovrika
