#pragma once
// Input event values as the session event tap sees them: a type, modifier flags, integer fields by
// number, a location, and for key events the Unicode string they type.
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>

namespace tovrika::platform {

enum class EventType : quint32 {
    Null = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    // Sent to a tap's callback (not to applications) when the system switched the tap off.
    TapDisabledByTimeout = 0xFFFFFFFE,
    TapDisabledByUserInput = 0xFFFFFFFF,
};

using EventMask = quint64;
constexpr EventMask eventMaskBit(EventType t) {
    return quint32(t) < 64 ? EventMask(1) << quint32(t) : 0;
}

// Modifier flag bits of an event.
namespace EventFlags {
constexpr quint64 CapsLock = 0x10000;
constexpr quint64 Shift = 0x20000;
constexpr quint64 Control = 0x40000;
constexpr quint64 Option = 0x80000;
constexpr quint64 Command = 0x100000;
constexpr quint64 NumericPad = 0x200000;
constexpr quint64 Fn = 0x800000;
} // namespace EventFlags

// Integer fields by number.
namespace EventField {
constexpr int MouseClickState = 1;
constexpr int MouseButtonNumber = 3;
constexpr int KeyboardAutorepeat = 8;
// On a key-down: how many repeats of the keys before it the program got that no tap saw (X11 shows
// none of the server's repeats to an observer).
constexpr int KeyboardRepeatsUnseen = 200;
constexpr int KeyboardKeycode = 9;
constexpr int ScrollDeltaAxis1 = 11; // lines, vertical
constexpr int ScrollDeltaAxis2 = 12; // lines, horizontal
constexpr int SourceUserData = 42;
constexpr int ScrollIsContinuous = 88;
constexpr int ScrollFixedDeltaAxis1 = 93;
constexpr int ScrollFixedDeltaAxis2 = 94;
constexpr int ScrollPointDeltaAxis1 = 96;
constexpr int ScrollPointDeltaAxis2 = 97;
} // namespace EventField

// Virtual key codes the keyboard code names.
namespace KeyCode {
constexpr quint16 C = 8;
constexpr quint16 V = 9;
constexpr quint16 Return = 36;
constexpr quint16 Tab = 48;
constexpr quint16 Space = 49;
constexpr quint16 Grave = 50;
constexpr quint16 Backspace = 51;
constexpr quint16 Escape = 53;
constexpr quint16 KeypadEnter = 76;
constexpr quint16 Insert = 114; // where other keyboards have Help
constexpr quint16 Home = 115;
constexpr quint16 PageUp = 116;
constexpr quint16 ForwardDelete = 117;
constexpr quint16 End = 119;
constexpr quint16 PageDown = 121;
constexpr quint16 LeftArrow = 123;
constexpr quint16 RightArrow = 124;
constexpr quint16 DownArrow = 125;
constexpr quint16 UpArrow = 126;
} // namespace KeyCode

// Where events come from. Every event created from a source carries its user data in field 42.
struct EventSource {
    qint64 userData = 0;
};

class Event {
public:
    Event() = default;
    explicit Event(EventType type) : type_(type) {}

    // A key press or release; with a source, field 42 holds the source's user data.
    static Event keyboard(const EventSource* source, quint16 keyCode, bool keyDown);
    // A mouse event at `location` (Qt global coordinates).
    static Event mouse(const EventSource* source, EventType type, QPointF location, int button = 0);
    // A scroll by lines; `continuous` marks trackpad scrolling (field 88).
    static Event scrollWheel(const EventSource* source, qint64 deltaY, qint64 deltaX = 0,
                             bool continuous = false);

    EventType type() const { return type_; }
    void setType(EventType t) { type_ = t; }
    quint64 flags() const { return flags_; }
    void setFlags(quint64 f) { flags_ = f; }
    QPointF location() const { return location_; }
    void setLocation(QPointF p) { location_ = p; }

    qint64 integerValue(int field) const;
    void setIntegerValue(int field, qint64 value);
    double doubleValue(int field) const;
    void setDoubleValue(int field, double value);

    quint16 keyCode() const { return quint16(integerValue(EventField::KeyboardKeycode)); }
    qint64 sourceUserData() const { return integerValue(EventField::SourceUserData); }

    // The UTF-16 text a key event types; empty means "what the key gives in the current layout".
    QString unicodeString() const { return unicode_; }
    void setUnicodeString(const QString& s) { unicode_ = s; }

    bool isKeyDown() const { return type_ == EventType::KeyDown; }

private:
    struct Field {
        quint8 id = 0;
        qint64 integer = 0;
        double real = 0;
    };
    const Field* findField(int id) const;

    EventType type_ = EventType::Null;
    quint64 flags_ = 0;
    QPointF location_;
    QString unicode_;
    // Few fields are ever set, so a small inline table beats a map.
    std::array<Field, 12> fields_{};
    quint8 fieldCount_ = 0;
};

} // namespace tovrika::platform
