#pragma once
#include <QString>
#include <optional>

namespace tovrika {

// Whether the full suite runs and has its own language switch and auto-switcher on, so the
// switcher-only edition can stand back. Looks at most every 2 s; main thread only.
struct TovrikaPresence {
    TovrikaPresence() = delete;
    static constexpr const char* suiteIdentifier = "com.kolbar.tovrika";
    static constexpr double refreshInterval = 2.0;

    static void refreshIfNeeded();
    // The switcher menu's line about the suite, or nothing.
    static std::optional<QString> statusLine();

    // Asks this session's bus now, without the throttle.
    static bool isRunningInSession();
    static bool running();
    static bool foreignLanguageSwitch();
    static bool foreignAutoSwitch();
    // Forgets the last scan (a new simulated world starts afresh).
    static void reset();
};

} // namespace tovrika
