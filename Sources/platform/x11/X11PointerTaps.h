#pragma once
// The pointer of an X11 desktop for the event taps: every program's clicks and wheel steps observed
// through XInput2 raw events on the root, without grabs, so what a tap answers cannot hold a click
// back or change it. Scroll direction is the devices' own (libinput's natural scrolling).
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/x11/X11Connection.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace tovrika::platform::x11 {

struct PointingDevice {
    quint16 id = 0;
    QString name;
    PointingDeviceKind kind = PointingDeviceKind::mouse;
    bool offersNaturalScrolling = false;
};

// The slave pointer devices of the server (XTest's among them, which offers no driver setting).
QList<PointingDevice> pointingDevices(X11Connection& x);
// A touchpad by its driver's tapping property or by its name.
PointingDeviceKind pointingDeviceKind(const QString& name, bool hasTapping);

// The server's event times in seconds. They are milliseconds in 32 bits that wrap after 49 days and
// never go back otherwise, so each time counts forward from the one before and a wrap reads as the
// short step it was.
class ServerClock {
public:
    double seconds(quint32 serverTime) {
        if (started_) elapsed_ += quint32(serverTime - last_);
        started_ = true;
        last_ = serverTime;
        return double(elapsed_) / 1000.0;
    }

private:
    bool started_ = false;
    quint32 last_ = 0;
    qint64 elapsed_ = 0;
};

class X11PointerTaps {
public:
    using Dispatch = std::function<bool(Event& event)>;
    // Shares the keyboard's connection, so clicks and keys reach the taps in the order they came.
    // `pointer` tells the double-click interval (none: 0.4 s).
    X11PointerTaps(std::shared_ptr<X11Connection> x, Dispatch dispatch,
                   std::shared_ptr<GlobalPointer> pointer);
    ~X11PointerTaps();
    bool ready() const { return opcode_ != 0; }

private:
    void onEvent(const xcb_generic_event_t* e);
    void button(quint16 device, quint32 detail, bool down, quint32 serverTime);
    void reloadDevices();
    std::shared_ptr<X11Connection> x_;
    Dispatch dispatch_;
    std::shared_ptr<GlobalPointer> pointer_;
    quint8 opcode_ = 0;
    int handler_ = 0;
    std::map<quint16, PointingDeviceKind> kinds_;
    ClickCounter clicks_;
    ServerClock serverClock_;
    int lastCount_ = 0;
};

class X11ScrollDirections : public ScrollDirections {
public:
    explicit X11ScrollDirections(std::shared_ptr<X11Connection> x);
    ~X11ScrollDirections() override;
    bool setNaturalScrolling(PointingDeviceKind kind, bool natural) override;
    std::optional<bool> naturalScrolling(PointingDeviceKind kind) const override;
    static constexpr const char* property = "libinput Natural Scrolling Enabled";

private:
    bool apply(PointingDeviceKind kind, bool natural);
    std::shared_ptr<X11Connection> x_;
    quint8 opcode_ = 0;
    int handler_ = 0;
    std::map<PointingDeviceKind, bool> wanted_;
    std::set<PointingDeviceKind> reported_;
};

} // namespace tovrika::platform::x11
