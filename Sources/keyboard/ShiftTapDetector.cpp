#include "keyboard/ShiftTapDetector.h"
#include "keyboard/ModifierTapDetector.h"
#include "platform/Scheduler.h"

namespace tovrika {

void ShiftTapDetector::flagsChanged(quint64 flags, const Action& onDoubleTap) {
    using namespace platform::EventFlags;
    const bool shiftDown = flags & Shift;
    const bool others = flags & (Fn | Command | Option | Control);
    if (shiftWasDown && !shiftDown) {
        if (!contaminated) {
            const double now = scheduler_.now();
            if (!lastTapAt) {
                lastTapAt = now;
            } else if (now - *lastTapAt < doubleTapWindow) {
                if (onDoubleTap) onDoubleTap();
                lastTapAt.reset();
            } else {
                lastTapAt = now;
            }
        }
        contaminated = false;
    } else if (shiftWasDown && shiftDown) {
        if (others) contaminated = true;
    } else if (!shiftWasDown && shiftDown) {
        contaminated = others;
    }
    shiftWasDown = shiftDown;
}

} // namespace tovrika
