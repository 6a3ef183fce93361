#pragma once
#include <QPointF>

namespace tovrika {

// Minimize button hook: with the taskbar on, hides the window's application to the bar instead.
struct MinimizeToPanel {
    MinimizeToPanel() = delete;
    // True when the click was on a minimize button and was taken.
    static bool handleMouseDown(QPointF at);
};

} // namespace tovrika
