#pragma once
// Gestures made with modifier keys alone, fed from flags-changed events. Key presses mark the
// current chord as contaminated (the event tap sets `contaminated`).
#include "platform/Event.h"
#include "platform/Scheduler.h"
#include <QtGlobal>
#include <functional>
#include <optional>

namespace tovrika {

// The modifiers a chord is made of: Fn, Command, Option, Control, Shift.
constexpr quint64 tapDetectorModifiers = platform::EventFlags::Fn | platform::EventFlags::Command |
                                         platform::EventFlags::Option | platform::EventFlags::Control |
                                         platform::EventFlags::Shift;

// A clean tap of Command+Shift (nothing else, all released) runs the tap action; a second one
// within the window also runs the double-tap action.
class ModifierTapDetector {
public:
    using Action = std::function<void()>;
    explicit ModifierTapDetector(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    void flagsChanged(quint64 flags, const Action& onTap, const Action& onDoubleTap);

    double doubleTapWindow = 0.4;
    bool anyModifierDown = false;
    bool sawCmdShiftAlone = false;
    bool contaminated = false;
    std::optional<double> lastTapAt;

private:
    platform::Scheduler& scheduler_;
};

} // namespace tovrika
