#include "keyboard/ModifierTapDetector.h"
#include "platform/Scheduler.h"

namespace tovrika {

void ModifierTapDetector::flagsChanged(quint64 flags, const Action& onTap, const Action& onDoubleTap) {
    using namespace platform::EventFlags;
    const quint64 h = flags & tapDetectorModifiers;
    if (h != 0 && !anyModifierDown) {
        sawCmdShiftAlone = false;
        contaminated = false;
    }
    if (flags & (Fn | Option | Control)) contaminated = true;
    if (h == (Command | Shift)) {
        sawCmdShiftAlone = true;
    } else if (h == 0 && anyModifierDown) {
        if (sawCmdShiftAlone && !contaminated) {
            const double now = scheduler_.now();
            if (lastTapAt && now - *lastTapAt < doubleTapWindow) {
                if (onTap) onTap();
                if (onDoubleTap) onDoubleTap();
                lastTapAt.reset();
            } else {
                if (onTap) onTap();
                lastTapAt = now;
            }
        }
        sawCmdShiftAlone = false;
        contaminated = false;
    }
    anyModifierDown = h != 0;
}

} // namespace tovrika
