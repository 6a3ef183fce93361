#include "calculator/window/WindowPlacement.h"

#include <algorithm>

namespace tovrika {

QRectF WindowPlacement::newWindowFrame(const QRectF& v, const QSizeF& size, int openCount, bool standalone,
                                       const std::optional<QRectF>& tray) {
    const double offset = 24.0 * ((std::max(openCount, 1) - 1) % 6);
    const double w = size.width();
    const double h = std::min(size.height(), v.height() - 16);
    const double midX = v.x() + v.width() / 2, midY = v.y() + v.height() / 2;
    double x, y;
    // Cascades down and right from the centre; upwards from the button or the bottom.
    if (tray) {
        x = tray->x() + tray->width() / 2 - w / 2 + offset;
        y = tray->y() - 8 - h - offset;
    } else if (standalone) {
        x = midX - w / 2 + offset;
        y = midY - h / 2 + offset;
    } else {
        x = midX - w / 2 + offset;
        y = v.y() + v.height() - 8 - h - offset;
    }
    x = std::max(x, v.x() + 8);
    x = std::min(x, v.x() + v.width() - w - 8);
    y = std::max(y, v.y() + 8);
    y = std::min(y, v.y() + v.height() - h - 8);
    return QRectF(x, y, w, h);
}

} // namespace tovrika
