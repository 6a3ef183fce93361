#include "keyboard/FnTapDetector.h"
#include "keyboard/ModifierTapDetector.h"
#include "platform/Log.h"

namespace tovrika {

void FnTapDetector::flagsChanged(quint64 flags, const Action& onTrigger) {
    using namespace platform::EventFlags;
    if ((flags & tapDetectorModifiers) == (Fn | Control)) {
        if (latched) return;
        latched = true;
        platform::log("Tovrika fnDetector: Fn+Control combo → dictation");
        if (onTrigger) onTrigger();
    } else {
        latched = false;
    }
}

} // namespace tovrika
