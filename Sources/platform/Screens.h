#pragma once
// Screens with their frames and visible frames, and the one place where coordinates change between
// the two systems in use:
// - Qt global: the virtual desktop's origin, y down, logical pixels (QScreen and QWidget geometry,
//   X11 root coordinates, window frames of the window list and window elements, event locations);
// - global: origin at the bottom left of the primary screen, y up (screen frames, the pointer).
#include "platform/NotificationCenter.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

// The conversions, fixed by the primary screen's rectangle in Qt coordinates.
class CoordinateSpace {
public:
    CoordinateSpace() = default;
    explicit CoordinateSpace(const QRectF& primaryInQt) : primary_(primaryInQt) {}
    QRectF primaryInQt() const { return primary_; }

    // The flip around the primary's height, then the shift to the virtual desktop's origin.
    QPointF globalToQt(const QPointF& p) const { return {p.x() + primary_.x(), primary_.bottom() - p.y()}; }
    QPointF qtToGlobal(const QPointF& p) const { return {p.x() - primary_.x(), primary_.bottom() - p.y()}; }
    QRectF globalToQt(const QRectF& r) const {
        return {r.x() + primary_.x(), primary_.bottom() - (r.y() + r.height()), r.width(), r.height()};
    }
    QRectF qtToGlobal(const QRectF& r) const {
        return {r.x() - primary_.x(), primary_.bottom() - (r.y() + r.height()), r.width(), r.height()};
    }

private:
    QRectF primary_;
};

struct Screen {
    QString name;
    QRectF frame;        // global coordinates (y up)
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
    virtual CoordinateSpace coordinateSpace() const = 0;
    // Called when screens are added, removed or change their frames.
    virtual ObserverToken addObserver(Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;

    std::optional<Screen> primary() const;
    // The screen whose frame holds the global point, if any.
    std::optional<Screen> screenContaining(const QPointF& globalPoint) const;
};

} // namespace tovrika::platform
