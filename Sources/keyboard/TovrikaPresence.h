#pragma once
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "platform/SessionInstances.h"

#include <QString>
#include <optional>

namespace tovrika {

// Whether the full suite runs and has its own language switch and auto-switcher on, so the
// switcher-only edition can stand back. Looks at most every 2 s; main thread only. The program
// makes one, shared by its event tap and its menu, so both go by the same look.
class TovrikaPresence {
public:
    // Without session instances the suite never counts as running.
    TovrikaPresence(platform::Scheduler& scheduler, platform::Defaults& defaults,
                    platform::SessionInstances* instances);

    static constexpr const char* suiteIdentifier = "com.kolbar.tovrika";
    static constexpr double refreshInterval = 2.0;

    void refreshIfNeeded();
    // The switcher menu's line about the suite, or nothing.
    std::optional<QString> statusLine();

    // Asks this session's bus now, without the throttle.
    bool isRunningInSession() const;
    bool running() const { return running_; }
    bool foreignLanguageSwitch() const { return foreignLanguageSwitch_; }
    bool foreignAutoSwitch() const { return foreignAutoSwitch_; }
    // Forgets the last scan, so the next question looks again.
    void reset();

private:
    platform::Scheduler& scheduler_;
    platform::Defaults& defaults_;
    platform::SessionInstances* instances_;
    std::optional<double> lastRefresh_;
    bool running_ = false;
    bool foreignLanguageSwitch_ = false;
    bool foreignAutoSwitch_ = false;
};

} // namespace tovrika
