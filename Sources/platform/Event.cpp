#include "platform/Event.h"

#include <cmath>

namespace tovrika::platform {

Event Event::keyboard(const EventSource* source, quint16 keyCode, bool keyDown) {
    Event e(keyDown ? EventType::KeyDown : EventType::KeyUp);
    e.setIntegerValue(EventField::KeyboardKeycode, keyCode);
    if (source) e.setIntegerValue(EventField::SourceUserData, source->userData);
    return e;
}

Event Event::mouse(const EventSource* source, EventType type, QPointF location, int button) {
    Event e(type);
    e.setLocation(location);
    e.setIntegerValue(EventField::MouseButtonNumber, button);
    e.setIntegerValue(EventField::MouseClickState, 1);
    if (source) e.setIntegerValue(EventField::SourceUserData, source->userData);
    return e;
}

Event Event::scrollWheel(const EventSource* source, qint64 deltaY, qint64 deltaX, bool continuous) {
    Event e(EventType::ScrollWheel);
    e.setIntegerValue(EventField::ScrollDeltaAxis1, deltaY);
    e.setIntegerValue(EventField::ScrollDeltaAxis2, deltaX);
    e.setDoubleValue(EventField::ScrollFixedDeltaAxis1, double(deltaY));
    e.setDoubleValue(EventField::ScrollFixedDeltaAxis2, double(deltaX));
    // A line is ten points, as scroll events report it.
    e.setDoubleValue(EventField::ScrollPointDeltaAxis1, double(deltaY) * 10);
    e.setDoubleValue(EventField::ScrollPointDeltaAxis2, double(deltaX) * 10);
    e.setIntegerValue(EventField::ScrollIsContinuous, continuous ? 1 : 0);
    if (source) e.setIntegerValue(EventField::SourceUserData, source->userData);
    return e;
}

const Event::Field* Event::findField(int id) const {
    for (quint8 i = 0; i < fieldCount_; ++i)
        if (fields_[i].id == id) return &fields_[i];
    return nullptr;
}

qint64 Event::integerValue(int field) const {
    const Field* f = findField(field);
    return f ? f->integer : 0;
}

double Event::doubleValue(int field) const {
    const Field* f = findField(field);
    return f ? f->real : 0.0;
}

void Event::setIntegerValue(int field, qint64 value) {
    setDoubleValue(field, double(value));
    for (quint8 i = 0; i < fieldCount_; ++i)
        if (fields_[i].id == field) fields_[i].integer = value;
}

void Event::setDoubleValue(int field, double value) {
    if (field < 0 || field > 255) return;
    for (quint8 i = 0; i < fieldCount_; ++i) {
        if (fields_[i].id == field) {
            fields_[i].real = value;
            fields_[i].integer = qint64(std::llround(value));
            return;
        }
    }
    if (fieldCount_ == fields_.size()) return; // more fields than any event carries: ignored
    fields_[fieldCount_++] = Field{quint8(field), qint64(std::llround(value)), value};
}

} // namespace tovrika::platform
