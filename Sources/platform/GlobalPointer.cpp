#include "platform/GlobalPointer.h"

#include <cmath>

namespace tovrika::platform {

int ClickCounter::press(int button, const QPointF& location, double time, double interval) {
    constexpr double kSlop = 4.0; // pixels the pointer may drift between the clicks of one series
    const bool continues = button == button_ && time - time_ <= interval &&
                           std::abs(location.x() - location_.x()) <= kSlop &&
                           std::abs(location.y() - location_.y()) <= kSlop;
    count_ = continues ? count_ + 1 : 1;
    button_ = button;
    location_ = location;
    time_ = time;
    return count_;
}

} // namespace tovrika::platform
