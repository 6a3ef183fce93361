#pragma once
// Screens with their frames and visible frames. Every platform interface speaks Qt global coordinates:
// the virtual desktop's origin, y down, logical pixels (QScreen and QWidget geometry, X11 root
// coordinates). `BottomUpSpace` is only for stored data written in the older bottom-up system.
#include "platform/NotificationCenter.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

// The older system some stored data uses: origin at the bottom left of the primary screen, y up.
// Fixed by the primary screen's frame.
class BottomUpSpace {
public:
    BottomUpSpace() = default;
    explicit BottomUpSpace(const QRectF& primaryFrame) : primary_(primaryFrame) {}

    QRectF toQt(const QRectF& r) const {
        return {r.x() + primary_.x(), primary_.bottom() - (r.y() + r.height()), r.width(), r.height()};
    }
    QRectF fromQt(const QRectF& r) const {
        return {r.x() - primary_.x(), primary_.bottom() - (r.y() + r.height()), r.width(), r.height()};
    }

private:
    QRectF primary_;
};

struct Screen {
    QString name;
    QRectF frame;        // Qt global coordinates
    QRectF visibleFrame; // the frame less the strips that docks and panels reserve
    double backingScaleFactor = 1.0;
    bool operator==(const Screen&) const = default;
};

class Screens {
public:
    using Handler = std::function<void()>;
    virtual ~Screens() = default;

    // The primary screen first; empty when no display is attached.
    virtual QList<Screen> screens() const = 0;
    // Called when screens are added, removed or change their frames.
    virtual ObserverToken addObserver(Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;

    std::optional<Screen> primary() const;
    // The union of every screen's frame: the whole desktop; empty without screens.
    QRectF desktopFrame() const;
    // The screen whose frame holds the point, if any.
    std::optional<Screen> screenContaining(const QPointF& point) const;
};

} // namespace tovrika::platform
