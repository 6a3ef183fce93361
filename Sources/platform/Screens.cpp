#include "platform/Screens.h"

namespace tovrika::platform {

std::optional<Screen> Screens::primary() const {
    const QList<Screen> all = screens();
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

QRectF Screens::desktopFrame() const {
    QRectF all;
    for (const Screen& s : screens())
        all = all.united(s.frame);
    return all;
}

std::optional<Screen> Screens::screenContaining(const QPointF& p) const {
    for (const Screen& s : screens()) {
        // Half-open, so a point on the edge between two screens belongs to one of them.
        const QRectF& f = s.frame;
        if (p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom()) return s;
    }
    return std::nullopt;
}

} // namespace tovrika::platform
