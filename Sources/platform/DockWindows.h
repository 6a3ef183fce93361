#pragma once
// Makes one of our own windows a dock: it reserves a strip along a screen edge that other windows
// stay out of, stays above them and never takes the keyboard focus.
#include <QRect>

namespace tovrika::platform {

class DockWindows {
public:
    enum class Edge { top, bottom, left, right };
    virtual ~DockWindows() = default;
    // `window` is the native id (QWidget::winId()); call it before the window is first shown.
    // `strip` is the reserved area in Qt coordinates and must touch the edge of the virtual desktop.
    virtual bool makeDock(quint64 window, Edge edge, const QRect& strip) = 0;
};

} // namespace tovrika::platform
