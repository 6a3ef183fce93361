#pragma once
#include <QPointF>

namespace tovrika {

// Close button hook: closing the last window of a regular application quits it.
struct CloseButtonQuitter {
    CloseButtonQuitter() = delete;
    static void handleMouseDown(QPointF at);
};

} // namespace tovrika
