#pragma once
#include "platform/Scheduler.h"

#include <QtGlobal>
#include <functional>
#include <optional>

namespace tovrika {

// Two clean taps of Shift within the window run the double-tap action. A spoiled press (another
// modifier or a key typed) neither counts nor clears the first tap.
class ShiftTapDetector {
public:
    using Action = std::function<void()>;
    explicit ShiftTapDetector(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    void flagsChanged(quint64 flags, const Action& onDoubleTap);

    double doubleTapWindow = 0.45;
    bool shiftWasDown = false;
    bool contaminated = false;
    std::optional<double> lastTapAt;

private:
    platform::Scheduler& scheduler_;
};

} // namespace tovrika
