#pragma once
// The keyboard of an X11 desktop: its XKB groups as input sources, and every key of every program
// observed through XInput2 raw events, with posting through XTest. X11 lets no client hold back
// another program's key, so the keys a tap must swallow are passive grabs (setExclusiveKeys); a
// swallowed key that was only observed has already been typed and is taken back with a Backspace.
#include "platform/EventTaps.h"
#include "platform/InputSources.h"
#include "platform/TapTable.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerTaps.h"

#include <QList>
#include <deque>
#include <map>
#include <memory>
#include <utility>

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
    void setExclusiveKeys(const QList<KeyCombination>& keys) override;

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
    void handle(const xcb_generic_event_t* event);
    void rawKey(quint8 keycode, bool down, bool repeat);
    void fakeKey(quint8 keycode, bool down, qint64 userData, bool internal = false);
    void grab(const KeyCombination& key, bool on);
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
    std::unique_ptr<X11PointerTaps> pointer_; // clicks and wheel steps, on the same connection
};

// Installs the X11 keyboard services on `display` (DISPLAY when empty) and answers true, or leaves
// the simulated ones and answers false; logs one line saying which.
bool installKeyboardServices(const QString& display = {});

} // namespace tovrika::platform::x11
