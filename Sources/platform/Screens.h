#pragma once
// Screens with their frames and visible frames, and the one place where coordinates change between
// the three systems in use:
// - global: origin at the bottom left of the primary screen, y up (screen frames, pointer location);
// - top-left: origin at the top left of the primary screen, y down (window list, window elements);
// - Qt: the virtual desktop's origin, y down (QScreen and QWidget geometry, X11 root coordinates).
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

    QPointF globalToTopLeft(const QPointF& p) const { return {p.x(), primary_.height() - p.y()}; }
    QPointF topLeftToGlobal(const QPointF& p) const { return {p.x(), primary_.height() - p.y()}; }
    QRectF globalToTopLeft(const QRectF& r) const {
        return {r.x(), primary_.height() - (r.y() + r.height()), r.width(), r.height()};
    }
    QRectF topLeftToGlobal(const QRectF& r) const {
        return globalToTopLeft(r);
    } // the flip is its own inverse

    QPointF qtToTopLeft(const QPointF& p) const { return p - primary_.topLeft(); }
    QPointF topLeftToQt(const QPointF& p) const { return p + primary_.topLeft(); }
    QRectF qtToTopLeft(const QRectF& r) const { return r.translated(-primary_.topLeft()); }
    QRectF topLeftToQt(const QRectF& r) const { return r.translated(primary_.topLeft()); }

    QPointF qtToGlobal(const QPointF& p) const { return topLeftToGlobal(qtToTopLeft(p)); }
    QPointF globalToQt(const QPointF& p) const { return topLeftToQt(globalToTopLeft(p)); }
    QRectF qtToGlobal(const QRectF& r) const { return topLeftToGlobal(qtToTopLeft(r)); }
    QRectF globalToQt(const QRectF& r) const { return topLeftToQt(globalToTopLeft(r)); }

private:
    QRectF primary_;
};

struct Screen {
    QString name;
    QRectF frame;        // global coordinates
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
