#pragma once
// Whether the PRIMARY selection is the one the user means, by the X server's clock (milliseconds in
// 32 bits that wrap). The user leaves a selection with a key typed without Control, Alt or Super,
// or with a pointer press, after it was taken: a program keeps PRIMARY after its highlight is gone,
// and all windows of one program share it. A key that may select (Shift with a movement key,
// Control+A) reaches the program when the suite sees it, or later when the suite held it back, so
// the selection it makes can come after the convert chord that follows it. Some programs never
// publish such a selection as PRIMARY at all.
#include <QtGlobal>
#include <optional>

namespace tovrika::platform::x11 {

// True when `a` comes before `b` on the server's clock.
inline bool earlierOnServer(quint32 a, quint32 b) {
    return qint32(a - b) < 0;
}

class SelectionTimes {
public:
    // A key typed with no Control, Alt or Super held.
    void typed(quint32 time) { leave(time); }
    // A pointer button went down (a wheel step is no press).
    void pressed(quint32 time) {
        leave(time);
        keySelection_ = false;
    }
    // A key that may make or change a selection went to the focused program, at `atMs` on a
    // steady clock of the suite's own (a key held back has no server time of its own).
    void selectingKey(qint64 atMs) {
        selectingAt_ = atMs;
        keySelection_ = true;
    }
    // A key that neither selects nor is a shortcut (Control, Alt or Super held) went to the
    // focused program, in the same order as the selecting keys: what they selected is gone.
    void otherKey() { keySelection_ = false; }
    // PRIMARY was taken (again) or let go.
    void ownerChanged() {
        selectingAt_.reset();
        keySelection_ = false;
    }

    // A selection taken at `ownedSince` (absent: its owner does not say) that the user has left.
    bool left(std::optional<quint32> ownedSince) const {
        return leftAt_ && (!ownedSince || earlierOnServer(*ownedSince, *leftAt_));
    }
    // No program has taken PRIMARY since a key that may select went to the focused program, at
    // most `withinMs` before `nowMs`: a selection may still be on its way.
    bool ownerDue(qint64 nowMs, qint64 withinMs) const {
        return selectingAt_ && nowMs - *selectingAt_ < withinMs;
    }
    // How much of those `withinMs` is left (0 when the selection is not due).
    qint64 ownerDueFor(qint64 nowMs, qint64 withinMs) const {
        return ownerDue(nowMs, withinMs) ? withinMs - (nowMs - *selectingAt_) : 0;
    }
    // Keys have selected something in the focused program that PRIMARY does not hold: no program
    // has taken PRIMARY since the last of them, and no other key and no pointer press came after.
    bool keySelectionUnpublished() const { return keySelection_; }

private:
    void leave(quint32 time) {
        if (!leftAt_ || earlierOnServer(*leftAt_, time)) leftAt_ = time;
    }
    std::optional<quint32> leftAt_;
    std::optional<qint64> selectingAt_;
    bool keySelection_ = false;
};

} // namespace tovrika::platform::x11
