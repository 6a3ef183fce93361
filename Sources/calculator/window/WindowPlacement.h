#pragma once
// Where a new calculator window goes: cascaded, above the tray's calculator button when there is
// one (also for the stand-alone calculator the tray launched), else centred (stand-alone) or at
// the bottom middle, clamped into the screen's visible frame. Rectangles are Qt global
// coordinates.
#include <QRect>
#include <QRectF>
#include <optional>

namespace tovrika {

struct WindowPlacement {
    WindowPlacement() = delete;
    // openCount includes the new window.
    static QRectF newWindowFrame(const QRectF& visibleFrame, const QSizeF& frameSize, int openCount,
                                 bool standalone, const std::optional<QRectF>& trayButton);
};

} // namespace tovrika
