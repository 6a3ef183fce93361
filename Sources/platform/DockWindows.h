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
    // Stacks the shown dock right above `over`, a full-screen window that the window manager keeps
    // above every dock, for as long as both stay; 0 puts the dock back among the docks. Call it
    // again after each show. False where the platform cannot.
    virtual bool stackAbove(quint64 window, quint64 over) {
        (void)window, (void)over;
        return false;
    }
};

} // namespace tovrika::platform
