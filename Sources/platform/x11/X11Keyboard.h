#pragma once
// The keyboard of an X11 desktop: its XKB groups as input sources, and every key of every program
// observed through XInput2 raw events, with posting through XTest. X11 lets no client hold back
// another program's key, so the keys a tap must swallow are passive grabs (setExclusiveKeys); a
// swallowed key that was only observed has already been typed and is taken back with a Backspace.
// While the program posts a retype the user's keyboards are grabbed (XInput2, slave devices only,
// so posted keys still reach the programs) and the keys typed meanwhile are replayed after it.
// Return and Tab are held back the same way whenever they are pressed, so a switched word's
// re-posted Return is the only one. A press posted for a key the user still holds is preceded by
// its release, since the server drops a press of a key that is down.
#include "platform/EventTaps.h"
#include "platform/InputSources.h"
#include "platform/TapTable.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerTaps.h"

#include <QList>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tovrika::platform::x11 {

class X11InputSources : public InputSources {
public:
    explicit X11InputSources(std::shared_ptr<X11Connection> x);
    ~X11InputSources() override;

    QList<InputSourceRef> keyboardSources() const override { return sources_; }
    InputSourceRef currentKeyboardSource() const override;
    bool select(const InputSourceRef& source) override;
    ObserverToken addSelectionObserver(std::function<void()> handler) override;
    void removeSelectionObserver(ObserverToken token) override;

    // The XKB group of the current source (0...3).
    int currentGroup() const { return group_; }
    // Parses the server's XKB rule names ("evdev\0pc105\0us,ru\0,\0\0") into layout and variant
    // pairs, one per group.
    static QList<std::pair<QString, QString>> groupsFromRuleNames(const QByteArray& ruleNames);
    // The same from the keymap's symbols name ("pc+us+ru:2+inet(evdev)").
    static QList<std::pair<QString, QString>> groupsFromSymbolsName(const QString& symbols);

private:
    void reload();
    void handle(const xcb_generic_event_t* event);
    std::shared_ptr<X11Connection> x_;
    int handler_ = 0;
    quint8 xkbEvent_ = 0;
    QList<InputSourceRef> sources_;
    int group_ = 0;
    ObserverList<std::function<void()>> observers_;
};

class X11EventTaps : public EventTaps {
public:
    X11EventTaps(std::shared_ptr<X11Connection> x, std::shared_ptr<X11InputSources> sources);
    ~X11EventTaps() override;
    // False when the server lacks XInput 2.2 or XTest.
    bool ready() const { return ready_; }

    std::optional<TapId> createTap(EventMask mask, Callback callback, bool listenOnly = false) override;
    void removeTap(TapId tap) override;
    void setTapEnabled(TapId tap, bool enabled) override;
    bool isTapEnabled(TapId tap) const override;
    std::shared_ptr<EventSource> createSource() override;
    void post(const Event& event) override;
    bool remapsFnAndCommandKeys() const override { return false; }
    void setExclusiveKeys(const QList<KeyCombination>& keys) override;
    void holdKeys() override;
    void releaseKeys() override;
    // True while the user's keys are held back.
    bool holding() const { return holds_ > 0; }
    // How many of the user's key events arrived while held back, since the start.
    int keysHeldBack() const { return keysHeldBack_; }
    // A hold is released after this long whatever happens to the retype.
    static constexpr int maxHoldMs = 1500;

    // X11 modifier state bits as event flags, and back.
    static quint64 flagsForModifierState(quint32 state);
    static quint16 modifierStateForFlags(quint64 flags);

private:
    struct Posted {
        quint8 keycode;
        bool down;
        qint64 userData;
        bool internal; // the backend's own correction, never shown to the taps
    };
    // A key of the user's that the taps have not seen yet: `seen` when the program got it anyway
    // (it came before the grab took hold), `takenBack` when its character was erased since.
    struct Held {
        quint8 keycode;
        bool down;
        bool repeat;
        bool seen;
        bool takenBack;
    };
    void handle(const xcb_generic_event_t* event);
    void rawKey(quint8 keycode, bool down, bool repeat, quint16 sourceDevice);
    // The post this key event is the echo of, dropped from the queue; userData 0 when none.
    Posted takePosted(quint8 keycode, bool down, quint16 sourceDevice);
    // Notes a key of the user's; true when the taps do not see it now (held back or grabbed again).
    bool keptFromTaps(quint8 keycode, bool down, bool repeat, quint16 sourceDevice);
    // A non-modifier key through the taps, then to the program or taken back.
    void dispatchKey(quint8 keycode, bool down, bool repeat, qint64 userData);
    // A held or grabbed key through the taps and then, if they pass it, to the program.
    void deliver(const Held& key);
    void replayHeld();
    void fakeKey(quint8 keycode, bool down, qint64 userData, bool internal = false);
    void grab(const KeyCombination& key, bool on);
    void findKeyboards();
    void grabKeyboards(bool on);
    void grabLineKeys(bool on);
    bool typesCharacter(quint8 keycode, quint64 modifiers) const;
    void takeBack();
    std::optional<std::pair<quint8, bool>> keyForCharacter(char32_t c) const;

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11InputSources> sources_;
    bool ready_ = false;
    int handler_ = 0;
    quint8 xiOpcode_ = 0;
    TapTable taps_;
    quint64 modifiers_ = 0; // flags of the modifier keys held, from the raw events
    std::deque<Posted> posted_;
    QList<KeyCombination> exclusive_;

    quint16 xtestKeyboard_ = 0; // the XTEST slave our posts come from
    QList<quint16> keyboards_;  // the user's slave keyboards
    QList<quint16> grabbed_;    // those grabbed for a hold
    int holds_ = 0;
    int keysHeldBack_ = 0;
    std::deque<Held> held_;
    bool replaying_ = false;
    QTimer holdLimit_;
    int activeTaps_ = 0; // taps that may swallow; Return and Tab are grabbed while any
    std::set<TapId> swallowing_;
    std::set<quint8> userDown_;               // keys the user holds down on the master device
    std::set<quint8> postedDown_;             // keys our posts left down on the XTEST device
    std::set<quint8> replayedDown_;           // held presses posted whose release is still to come
    std::vector<quint8> lifted_;              // the user's modifier keys let up around the key being posted
    quint64 liveModifiers_ = 0;               // modifiers of the user as typed, held keys included
    std::unique_ptr<X11PointerTaps> pointer_; // clicks and wheel steps, on the same connection
};

// Installs the X11 keyboard services on `display` (DISPLAY when empty) and answers true, or leaves
// the simulated ones and answers false; logs one line saying which.
bool installKeyboardServices(const QString& display = {});

} // namespace tovrika::platform::x11
