#pragma once
// Session event taps, event sources and posting at the HID level.
//
// An event, real or posted, passes through every enabled tap whose mask names its type, in the order
// the taps were created, and then reaches the focused element. A tap's callback may change the
// event in place (or assign another one) and returns false to swallow it. Callbacks run on the main
// thread; an event posted from inside a callback is delivered after the current one.
#include "platform/Event.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika::platform {

using TapId = quint64;

// A key with exactly these modifier flags (Shift, Control, Option, Command).
struct KeyCombination {
    quint16 keyCode = 0;
    quint64 flags = 0;
    bool operator==(const KeyCombination&) const = default;
};

class EventTaps {
public:
    // Returns false to swallow the event; TapDisabledBy... events ignore the result.
    using Callback = std::function<bool(Event& event)>;
    virtual ~EventTaps() = default;

    // Fails (nullopt) without Accessibility trust (platform::Permissions). A listen-only tap sees
    // events but cannot swallow or change them. A new tap is enabled.
    virtual std::optional<TapId> createTap(EventMask mask, Callback callback, bool listenOnly = false) = 0;
    virtual void removeTap(TapId tap) = 0;
    virtual void setTapEnabled(TapId tap, bool enabled) = 0;
    virtual bool isTapEnabled(TapId tap) const = 0;

    // A source for posted events; null when none can be created.
    virtual std::shared_ptr<EventSource> createSource() = 0;
    // Posts at the HID level: through the taps, then to the focused element.
    virtual void post(const Event& event) = 0;
    // Whether `event` can be posted now as meant. Where typing a character needs a key that an
    // earlier post still occupies on its way to the program, the answer is false and `ready` runs
    // later on the main thread, once it can be posted; it is never run when the answer is true.
    virtual bool readyToPost(const Event& event, std::function<void()> ready) {
        (void)event;
        (void)ready;
        return true;
    }
    // The key combinations the taps will swallow. Where the system only lets taps observe other
    // programs' keys, these are held back from the programs (grabbed); elsewhere nothing changes.
    virtual void setExclusiveKeys(const QList<KeyCombination>& keys) { (void)keys; }
    // Holds the user's keys back from the programs while the program posts (a retype): keys typed
    // meanwhile reach the taps and the programs after releaseKeys(), in the order typed. Calls nest.
    // Where the system already delivers posted events before later keystrokes nothing changes.
    virtual void holdKeys() {}
    virtual void releaseKeys() {}
    // False where the keyboard reports no Fn key and programs already take their shortcuts from
    // Ctrl (X11): the remaps from Fn, and from Ctrl to the command key, have nothing to act on.
    virtual bool remapsFnAndCommandKeys() const { return true; }
    // Why this session can have no taps at all ("no display"); nothing where it can. Only then is a
    // tap that cannot be made a matter of the Accessibility grant.
    virtual std::optional<QString> unsupportedReason() const { return std::nullopt; }
};

// Where the system delivers scroll events to taps only after the fact (X11 raw events), their
// direction is the pointing devices' own: natural scrolling, per kind of device, where the driver
// offers it. Mouse events there carry ScrollIsContinuous 1 for a touchpad.
enum class PointingDeviceKind { mouse, touchpad };

class ScrollDirections {
public:
    virtual ~ScrollDirections() = default;
    // Natural scrolling on or off for every device of the kind that offers it, now and for devices
    // plugged in later; false when no device of the kind offers it.
    virtual bool setNaturalScrolling(PointingDeviceKind kind, bool natural) = 0;
    // The devices' setting; nothing when no device of the kind offers it.
    virtual std::optional<bool> naturalScrolling(PointingDeviceKind kind) const = 0;
};

} // namespace tovrika::platform
