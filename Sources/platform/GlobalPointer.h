#pragma once
// The mouse in every program: observed, never altered.
#include "platform/NotificationCenter.h"

#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

namespace tovrika::platform {

struct PointerEvent {
    enum class Type { moved, down, up };
    Type type = Type::moved;
    int button = 0;            // 0 left, 1 right, 2 middle, higher for extra buttons
    QPointF location;          // Qt global coordinates
    quint64 modifierFlags = 0; // the Event.h flag bits
    int clickCount = 0;        // for down and up: 1, 2 for a double click, ...
    double timestamp = 0;      // seconds, on the scheduler's clock
};

class GlobalPointer {
public:
    using Handler = std::function<void(const PointerEvent& event)>;
    virtual ~GlobalPointer() = default;

    virtual ObserverToken addMonitor(Handler handler) = 0;
    virtual void removeMonitor(ObserverToken token) = 0;
    // Qt global coordinates.
    virtual QPointF cursorPosition() const = 0;
    virtual double doubleClickInterval() const = 0;
    // The modifier keys held now (the Event.h flag bits); 0 where they cannot be known.
    virtual quint64 modifierFlags() const { return 0; }

    // Tells where the pointer is whenever it comes into or moves inside `region` (Qt global
    // coordinates), however it got there: moved by a device or placed by a program. Only watched
    // regions cost anything. Nothing where the platform cannot tell.
    using RegionHandler = std::function<void(const QPointF& at)>;
    virtual std::optional<ObserverToken> watchRegion(const QRectF& region, RegionHandler entered) {
        Q_UNUSED(region);
        Q_UNUSED(entered);
        return std::nullopt;
    }
    virtual void unwatchRegion(ObserverToken token) { Q_UNUSED(token); }
};

// Counts clicks: a press within the interval and a few pixels of the previous one adds one.
class ClickCounter {
public:
    int press(int button, const QPointF& location, double time, double interval);

private:
    int button_ = -1;
    QPointF location_;
    double time_ = -1e9;
    int count_ = 0;
};

} // namespace tovrika::platform
