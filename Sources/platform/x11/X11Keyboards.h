#pragma once
// The slave keyboards of an X11 desktop (the user's and the server's XTEST device, which our posts
// and input tools' keys come from) and which of them the core keyboard follows. The server hands
// the core keyboard the keymap of the device a key comes from whenever it is not the device of the
// key before, and tells every client; a Qt 5 program then builds its keyboard state anew in the
// first group with no modifiers and keeps it until a state notice comes, so that key and the ones
// after it would be read in the first group. So the core keyboard is handed to the XTEST device
// before our posts and back to the user's keyboard after them, by a press of a key without symbols
// that a grab of ours takes before any program gets it, followed by a state notice, the server held
// meanwhile.
#include "platform/x11/X11Connection.h"

#include <QList>
#include <QTimer>
#include <functional>
#include <memory>
#include <xcb/xinput.h>

namespace tovrika::platform::x11 {

// A real modifier that no key sets and that is not locked; 0 when there is none.
quint8 unusedModifier(X11Connection& x);
// Has the server send its keyboard state to every client: `modifier` (see unusedModifier) is locked
// and let go again at once, and the two state notices carry the state as it was.
void announceState(X11Connection& x, quint8 modifier);

class X11Keyboards {
public:
    // `quietKey`: a key code without symbols that nothing else maps, 0 for no handovers.
    // `keysComeToUs`: true while the user's keys come to us alone (grabbed, held back, replayed);
    // the core keyboard goes back to their keyboard only after that.
    X11Keyboards(std::shared_ptr<X11Connection> x, std::function<bool()> keysComeToUs);

    void setQuietKey(quint8 code) { quietKey_ = code; }
    // Reads the slave keyboards anew.
    void find();
    // Drops the keyboards that a hierarchy change detached, removed or disabled; returns them.
    QList<quint16> forget(const xcb_ge_generic_event_t* event);
    // The XTEST slave our posts come from; 0 when there is none.
    quint16 xtest() const { return xtest_; }
    // The user's slave keyboards.
    const QList<quint16>& user() const { return user_; }
    // A key of a handover of ours: no one is to see it.
    bool isQuietKey(quint8 code) const { return quietKey_ && code == quietKey_; }

    // True when the core keyboard follows a keyboard of the user's, so a post needs a handover.
    bool followsKeyboard() const { return following_ && quietKey_ && xtest_; }
    // Before a post, the server held: the core keyboard goes to the XTEST device when it follows a
    // keyboard of the user's.
    void beforePost();
    // After a post or a hold: the core keyboard goes back to the user's keyboard once nothing was
    // posted for returnMs.
    void scheduleReturn();
    // Hands the core keyboard back to the user's keyboard now, unless their keys come to us.
    void returnToKeyboard();
    // A key event the server handled when it had read our request `sequence`: the core keyboard
    // now follows its device, unless the server had not yet handled our last handover.
    void keyHandled(quint32 sequence, quint16 sourceDevice, bool ours);
    // True from our first post after a key of the user's keyboard until the core keyboard follows
    // that keyboard again.
    bool returning() const { return returnTo_ != 0; }
    static constexpr int returnMs = 30;

private:
    // The handover: `device`'s key (through XTest when `throughXTest`) that a grab of ours takes.
    void hand(quint16 device, bool throughXTest);

    std::shared_ptr<X11Connection> x_;
    std::function<bool()> keysComeToUs_;
    quint8 xiFirstEvent_ = 0; // XInput 1 device key events follow it
    quint8 quietKey_ = 0;
    quint16 xtest_ = 0;
    QList<quint16> user_;
    quint16 following_ = 0; // the user's keyboard the core keyboard follows; 0: not one
    quint16 returnTo_ = 0;  // the keyboard to hand the core keyboard back to
    quint32 handedAt_ = 0;  // the sequence of our last handover's press
    QTimer returnTimer_;
};

} // namespace tovrika::platform::x11
