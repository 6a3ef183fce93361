#pragma once
// The keyboard of an X11 desktop: its XKB groups as input sources, and every key of every program
// observed through XInput2 raw events, with posting through XTest. X11 lets no client hold back
// another program's key, so the keys a tap must swallow are passive grabs (setExclusiveKeys); a
// swallowed key that was only observed has already been typed and is taken back with a Backspace.
// While the program posts a retype the keyboards are grabbed (XInput2, slave devices only, so
// posted keys still reach the programs) and the keys typed meanwhile are replayed after it. That
// includes the XTEST device, through which input tools type as well as we do: it is let go around
// each of our posts. Return and Tab are held back the same way whenever they are pressed, so a
// switched word's re-posted Return is the only one. A press posted for a key the user still holds
// is preceded by its release, since the server drops a press of a key that is down. Characters
// the current layout lacks are typed in another group of the user's that has them, else on spare
// key codes mapped for the while. Our posts take the core keyboard from the user's keyboard with a
// state notice after (see X11Keyboards), since Qt 5 programs start their keyboard state anew in the
// first group whenever the keys come from another device.
#include "platform/EventTaps.h"
#include "platform/InputSources.h"
#include "platform/TapTable.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyRepeats.h"
#include "platform/x11/X11Keyboards.h"
#include "platform/x11/X11PointerTaps.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <xcb/xinput.h>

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
    // Makes `group` current here alone, without asking the server: the group a key being handled
    // was typed in, for those who read the current source meanwhile.
    void presentGroup(int group) { group_ = group; }
    // The group the server has locked as far as its notices have come: that of a key arriving now,
    // whatever was selected here since.
    int serverGroup() const { return serverGroup_; }
    // Our own lock of another group just around one key, and the lock back: the server's two
    // notices of it reach serverGroup() but neither the current source nor the observers.
    void expectPassingLock() { passingLocks_ += 2; }
    // A key has arrived, from an input tool on the XTEST device or from a keyboard; `acts` is
    // false for a release of a key that is up. A tool locks the group it types in just before its
    // key and the old one back after it (xdotool): a lock another client makes right before a
    // tool's key opens such a passing lock, which lasts until the next lock, a keyboard's key, or
    // toolLockMs.
    void keyArrived(bool fromTool, bool acts = true);
    bool toolLocked() const { return toolLock_; }
    // Runs when a tool's passing lock is over and the group is the lasting one again.
    void setToolLockEnded(std::function<void()> handler) { toolLockEnded_ = std::move(handler); }
    static constexpr int toolLockMs = 1000;
    // A tool that read the group before our switch and locks it back after its last keys undoes
    // the switch: such a lock this soon after a switch made for the tool's keys, and followed by
    // no key of the tool's within staleRestoreWaitMs (it would open a passing lock), is undone.
    static constexpr int staleRestoreMs = 500;
    static constexpr int staleRestoreWaitMs = 100;
    // Parses the server's XKB rule names ("evdev\0pc105\0us,ru\0,\0\0") into layout and variant
    // pairs, one per group.
    static QList<std::pair<QString, QString>> groupsFromRuleNames(const QByteArray& ruleNames);
    // The same from the keymap's symbols name ("pc+us+ru:2+inet(evdev)").
    static QList<std::pair<QString, QString>> groupsFromSymbolsName(const QString& symbols);

private:
    void reload();
    void handle(const xcb_generic_event_t* event);
    void lockNoticed(int lockedGroup, bool byRequest);
    void endToolLock();
    std::shared_ptr<X11Connection> x_;
    int handler_ = 0;
    quint8 xkbEvent_ = 0;
    quint8 xkbOpcode_ = 0;
    QList<InputSourceRef> sources_;
    int group_ = 0;
    int serverGroup_ = 0;
    int passingLocks_ = 0;
    std::optional<int> ownLock_; // the group select() locked, until its notice comes
    bool lockJustCame_ = false;  // another client's lock is the last thing the server did
    bool toolLock_ = false;      // an input tool's passing lock is in effect
    QTimer toolLockLimit_;
    std::function<void()> toolLockEnded_;
    bool forTool_ = false; // the taps are handling keys a tool's lock held back
    bool lastKeyFromTool_ = false;
    struct ToolSwitch {
        int from;
        int to;
    };
    std::optional<ToolSwitch> toolSwitch_;
    QElapsedTimer toolSwitchClock_;
    QTimer staleRestore_; // runs while a lock back to the group before the switch may be stale
    ObserverList<std::function<void()>> observers_;
};

// Spare key codes (without symbols) mapped to the characters the user's layouts lack, as XTest
// typing tools do. A mapping lasts while it is used and is given back `holdMs` after the last use,
// since the programs read it only when they handle the key; with none to spare the least recently
// used code is mapped anew, but only once the server has handled every key posted on it and the
// last is `reuseMs` old: a program reads a key with the mapping it fetches when it handles the
// notice of a change, so a key still queued for it would type the new character (or none, once
// given back). A busy program falls behind a long text typed at full speed, so each key counts
// from when a program that takes `keyMs` over every key posted would have handled it.
class X11SpareKeys {
public:
    // `beforeMapping` runs before the mapping changes (a grabbed device would miss the change).
    X11SpareKeys(std::shared_ptr<X11Connection> x, std::function<void()> beforeMapping);
    ~X11SpareKeys();
    X11SpareKeys(const X11SpareKeys&) = delete;
    X11SpareKeys& operator=(const X11SpareKeys&) = delete;

    static constexpr int holdMs = 2000;
    static constexpr int reuseMs = 1000;
    static constexpr int keyMs = 40;
    // The key code that types `c` unshifted from now on; none for a control character, or when
    // the keyboard has no code to spare. Called for a key about to be posted: the code counts as
    // on its way until the server's raw event of its release comes back.
    std::optional<quint8> keyFor(char32_t c);
    // True when keyFor() can answer each of `characters` at once without mapping anew a code
    // that is on its way; otherwise false, and `ready` runs once a code may be taken.
    bool whenFree(const QList<char32_t>& characters, std::function<void()> ready);
    void giveBack();
    // A key press of text is about to be posted, on a spare code or not.
    void notePosted();
    // The key codes mapped now.
    QList<quint8> inUse() const;
    // A key code without symbols that is never mapped here from now on; 0 when there is none.
    quint8 reserve();
    // How many times a code was mapped anew while mapped to another character.
    int remapped() const { return remapped_; }

private:
    struct Mapped {
        quint8 code;
        quint32 keysym;
        int posted;   // presses handed out for it
        int echoed;   // releases of it the server has handled
        qint64 useMs; // handledByMs_ at the last press handed out
    };
    // A release that never comes back (no raw events) holds nothing up for longer than holdMs.
    bool onItsWay(const Mapped& m) const {
        return xiOpcode_ && m.echoed < m.posted && clock_.elapsed() - m.useMs < holdMs;
    }
    bool reusable(const Mapped& m) const { return !onItsWay(m) && clock_.elapsed() - m.useMs >= reuseMs; }
    void wake();
    void handle(const xcb_generic_event_t* event);
    void scan();
    std::shared_ptr<X11Connection> x_;
    std::function<void()> beforeMapping_;
    std::vector<Mapped> mapped_; // most recently used last
    QList<quint8> free_;         // key codes without symbols, not mapped by us
    bool scanned_ = false;
    QTimer giveBackTimer_;
    std::vector<std::function<void()>> waiting_;
    QElapsedTimer clock_;
    QTimer reuseTimer_;
    quint8 xiOpcode_ = 0;
    int handler_ = 0;
    int remapped_ = 0;
    qint64 handledByMs_ = 0; // clock_ when a program taking keyMs a key has handled the last
};

class X11EventTaps : public EventTaps {
public:
    // `pointer` tells the clicks' double-click interval.
    X11EventTaps(std::shared_ptr<X11Connection> x, std::shared_ptr<X11InputSources> sources,
                 std::shared_ptr<GlobalPointer> pointer = nullptr);
    ~X11EventTaps() override;
    // False when the server lacks XInput 2.2 or XTest.
    bool ready() const { return ready_; }

    std::optional<TapId> createTap(EventMask mask, Callback callback, bool listenOnly = false) override;
    void removeTap(TapId tap) override;
    void setTapEnabled(TapId tap, bool enabled) override;
    bool isTapEnabled(TapId tap) const override;
    std::shared_ptr<EventSource> createSource() override;
    void post(const Event& event) override;
    bool readyToPost(const Event& event, std::function<void()> ready) override;
    bool remapsFnAndCommandKeys() const override { return false; }
    void setExclusiveKeys(const QList<KeyCombination>& keys) override;
    void holdKeys() override;
    void releaseKeys() override;
    // True while the user's keys are held back.
    bool holding() const { return holds_ > 0; }
    // How many of the user's key events arrived while held back, since the start.
    int keysHeldBack() const { return keysHeldBack_; }
    // True from our first post after a key of the user's keyboard until the core keyboard follows
    // that keyboard again.
    bool returningToKeyboard() const { return keyboards_.returning(); }
    // A hold is released after this long without a post, whatever happens to the retype.
    static constexpr int maxHoldMs = 1500;
    const X11SpareKeys& spareKeys() const { return spareKeys_; }

private:
    struct Posted {
        quint8 keycode;
        bool down;
        qint64 userData;
        bool internal;         // the backend's own correction, never shown to the taps
        bool clearing = false; // a release of a key held down, so that our press of it counts
        bool ours = false;     // set on the echo: this event is one of ours, tagged or not
        quint32 sequence = 0;  // of the request that posted it
    };
    // A key of the user's that the taps have not seen yet: `seen` when the program got it anyway
    // (it came before the grab took hold), `takenBack` when its character was erased since.
    struct Held {
        quint8 keycode;
        bool down;
        bool repeat;
        bool seen;
        bool takenBack;
        int group;     // the XKB group an input tool posted it in; -1 for a keyboard's key
        quint64 flags; // the main modifiers the server applied to it
    };
    void handle(const xcb_generic_event_t* event);
    // `sequence`: that of our last request the server had read when it handled the key; `time`:
    // the server's time of it.
    void rawKey(quint8 keycode, bool down, bool repeat, quint16 sourceDevice, quint32 sequence, quint32 time);
    // The post this key event is the echo of, dropped from the queue; userData 0 when none.
    // `sequence`: as for rawKey; a post the server had not read by then is not it.
    Posted takePosted(quint8 keycode, bool down, quint16 sourceDevice, quint32 sequence);
    // The same for a key of the XTEST device that a grab took; userData 0 when it is not ours.
    Posted takeGrabbedPosted(quint8 keycode, bool down, quint32 sequence);
    // Notes a key of the user's; true when the taps do not see it now (held back or grabbed again).
    // `sequence`: as for rawKey.
    bool keptFromTaps(quint8 keycode, bool down, bool repeat, quint16 sourceDevice, quint32 sequence);
    // A non-modifier key through the taps, then to the program or taken back; one of `ours` has
    // reached the program already.
    void dispatchKey(quint8 keycode, bool down, bool repeat, qint64 userData, bool ours);
    // A held or grabbed key through the taps and then, if they pass it, to the program.
    void deliver(const Held& key);
    void deliverInGroup(const Held& key);
    // Posts a press in `group` (the current one when < 0) with those of the main `modifiers` the
    // server lacks now held around it.
    void fakePress(quint8 keycode, int group, quint64 modifiers, qint64 userData, bool internal);
    void replayHeld();
    void fakeKey(quint8 keycode, bool down, qint64 userData, bool internal = false);
    void grab(const KeyCombination& key, bool on);
    void grabKeyboards(bool on);
    // Takes every keyboard when a line key's grab has caught a key, until all is replayed.
    void catchKeys();
    // Ends the keyboards' grab once a marker sent after our last post comes back with no key
    // caught meanwhile: a key the grab took just before would otherwise follow later keys.
    void releaseWhenDrained();
    // A message to ourselves: the events before it have all been read when it arrives.
    void sendMarker();
    void markerReturned(quint32 serial);
    void grabLineKeys(bool on);
    // Lets go of the XTEST device (a hold's grab, or the one another program's line key
    // activated) so that our next post reaches the program.
    void releaseXTestGrab();
    void takeBack();
    // A press with `group` >= 0 goes out in that group.
    void postKey(quint8 code, quint64 flags, bool down, qint64 userData, bool internal = false,
                 int group = -1);
    // A key a caller posts. The press of a key that is no modifier waits for its release and goes to
    // the server in the same write: the server repeats a key whose release it has not had by its
    // repeat delay, and a busy machine can stretch the time between our two posts past it. The
    // keyboard's controls stay as the user has them (a change of them makes Qt 5 programs build
    // their keyboard state anew, in the first group).
    void postOwnKey(quint8 code, quint64 flags, bool down, qint64 userData, int group);
    // Posts a press that waits for its release, before anything else goes out.
    void sendHeldPress();

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11InputSources> sources_;
    bool ready_ = false;
    int handler_ = 0;
    quint8 xiOpcode_ = 0;
    TapTable taps_;
    quint64 modifiers_ = 0; // flags of the modifier keys held, from the raw events
    // The main modifiers of the core keyboard as the server's XKB state notices give them: what it
    // applies to the next key. Raw events carry no state, and a count of modifier keys read from
    // them is off for good once one of their releases is missed.
    quint64 serverFlags_ = 0;
    quint8 xkbEvent_ = 0;
    // An input tool's modifier keys seen while its group lock around them lasts: the taps get them
    // once the lasting group is back, so that a switch they make starts from it and comes after.
    std::vector<Event> deferredFlags_;
    std::deque<Posted> posted_;
    QList<KeyCombination> exclusive_;

    X11Keyboards keyboards_;        // the user's slave keyboards and the XTEST one
    QList<quint16> grabbed_;        // those grabbed for a hold, and the XTEST device
    bool xtestLineKeyDown_ = false; // another program's XTest line key has activated its grab
    xcb_window_t markerWindow_ = 0; // ours alone, the target of sendMarker
    xcb_atom_t markerAtom_ = 0;
    quint32 markerSerial_ = 0;
    quint32 marker_ = 0;             // the marker awaited, 0 when none
    bool caughtSinceMarker_ = false; // a grabbed key came after the marker was sent
    bool catching_ = false;          // keys are queued, not passed on, until the marker is back
    int holds_ = 0;
    int keysHeldBack_ = 0;
    std::deque<Held> held_;
    bool replaying_ = false;
    QTimer holdLimit_;
    int activeTaps_ = 0; // taps that may swallow; Return and Tab are grabbed while any
    std::set<TapId> swallowing_;
    std::set<quint8> userDown_;              // keys the user holds down on the master device
    std::set<quint8> toolDown_;              // those of them an input tool holds on the XTEST device
    std::set<quint8> postedDown_;            // keys our posts left down on the XTEST device
    std::map<quint8, quint32> postedDownAt_; // the request of our last press of each of them
    std::set<quint8> xtestDown_;             // other programs' XTest keys held back while down
    std::set<quint8> replayedDown_;          // held presses posted whose release is still to come
    std::vector<quint8> lifted_;             // the user's modifier keys let up around the key being posted
    quint64 liveModifiers_ = 0;              // modifiers of the user as typed, held keys included
    quint64 caughtModifiers_ = 0;            // of those, pressed into a grab and not typed again yet
    std::map<QString, std::pair<quint8, bool>> pressedText_; // posted characters still down
    std::map<quint8, quint64> pressedAround_; // modifiers we pressed around a posted key still down
    struct HeldPress {
        quint8 code;
        quint64 flags;
        qint64 userData;
        int group;
        bool userHolds; // the user holds that key down: the press stays down for them (postOwnKey)
    };
    std::optional<HeldPress> heldPress_; // a posted press waiting for its release
    std::set<quint8> keptDown_;          // presses of ours standing for keys the user holds
    X11SpareKeys spareKeys_;
    X11KeyRepeats repeats_;                   // of the core keyboard's keys, which the raw events never show
    std::unique_ptr<X11PointerTaps> pointer_; // clicks and wheel steps, on the same connection
};

// Installs the X11 keyboard services on `display` (DISPLAY when empty) and answers true, or leaves
// the simulated ones and answers false; logs one line saying which.
bool installKeyboardServices(const QString& display = {});

} // namespace tovrika::platform::x11
