#pragma once
// Copy and paste as X11 programs take them: what is selected is the PRIMARY selection, read with no
// key posted, and Shift+Insert pastes, in text fields (the clipboard) and in terminals (PRIMARY,
// which is set to the same text first when a terminal, known by its window class, has the focus).
// Ctrl+C and Ctrl+V would interrupt a terminal's program and quote the next key.
//
// PRIMARY outlives what the user sees selected: a program keeps it after the text was typed over,
// after a click took the highlight away, and while the user works in another of its windows. It
// counts as the focused window's selection only when the program with the focus owns it and took
// it no earlier than the last key typed with no Control, Alt or Super held and the last pointer
// press (SelectionTimes); otherwise nothing is selected. A selection the suite made for its own
// paste never counts. After a key that may select (Shift+End, Control+A) the program may not have
// taken PRIMARY yet when the suite reads it, above all when the key was held back during a retype
// and comes to the program with the chord right behind it: the read then waits for PRIMARY to
// change hands, for as long as an owner has to answer.
//
// Some programs never publish a selection made with keys (a Qt 5 text editor's Shift+Home or
// Control+A). When keys that may select went to the program and PRIMARY did not change hands in
// that time, nor a key or a click left what they selected, the selection is copied to the
// clipboard with Control+Insert, which text fields take as a copy; a terminal, which would get it
// as keys for its program, never is.
//
// A paste into a terminal takes PRIMARY from whoever held it; what it held is put back once the
// terminal has read the pasted text. Text on the clipboard for a paste alone can go once the
// program has read it (preparePasteTaken): a busy program asks later than any fixed wait.
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/x11/SelectionTimes.h"
#include "platform/x11/X11Connection.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tovrika::platform::x11 {

class X11EditActions : public EditActions {
public:
    // On the keyboard's connection, whose raw key events tell when the user last typed and whose
    // raw button events (selected there for the pointer taps) when the user last pressed a button.
    // `taps` tell which keys reach the programs, and in which order; they are not kept alive here
    // (ending them lets go of every key they pressed).
    X11EditActions(std::shared_ptr<X11Connection> x, const std::shared_ptr<EventTaps>& taps);
    ~X11EditActions() override;
    X11EditActions(const X11EditActions&) = delete;
    X11EditActions& operator=(const X11EditActions&) = delete;

    void readSelection(std::function<void(const Selection& found)> done) override;
    KeyCombination pasteKey() const override { return {KeyCode::Insert, EventFlags::Shift}; }
    static constexpr KeyCombination copyKey{KeyCode::Insert, EventFlags::Control};
    void preparePaste(const QString& text) override;
    // Another program's request for the clipboard or PRIMARY, after the paste key has gone in, is
    // the paste taking the text.
    bool preparePasteTaken(const QString& text, std::function<void()> taken) override;
    // How long the selection's owner has to answer, and a program to take PRIMARY after a key.
    static constexpr int answerLimitMs = 1000;
    // How long pasted text that no program reads stays (a busy program reads late).
    static constexpr int pasteLimitMs = 5000;

private:
    void handle(const xcb_generic_event_t* event);
    void rawKey(quint8 key, bool down, xcb_timestamp_t time);
    void startRead();
    void received(xcb_atom_t property);
    void answer(const Selection& found);
    // Whether the window with the focus is a terminal's, by its class.
    bool focusedIsTerminal();
    // The selection's owner, when it is the program with the focus.
    std::optional<xcb_window_t> focusedOwner();
    // What PRIMARY holds now, to be put back after the paste.
    void keepPrimary();
    void putBackPrimary();
    class Requests;
    void requested(xcb_atom_t selection, xcb_atom_t target);
    void finishTaken();
    std::optional<QString> propertyText(xcb_window_t window, xcb_atom_t property);

    std::shared_ptr<X11Connection> x_;
    std::weak_ptr<EventTaps> taps_;
    std::optional<TapId> tap_;
    int handler_ = 0;
    quint8 xiOpcode_ = 0;
    quint8 fixesEvent_ = 0;       // XFixes' first event; 0 without the extension
    xcb_window_t window_ = 0;     // ours, where the owner puts what it converts
    xcb_window_t keepWindow_ = 0; // ours, where the owner before a paste puts what it held
    xcb_atom_t textProperty_ = 0;
    xcb_atom_t timeProperty_ = 0;
    xcb_atom_t keepProperty_ = 0;
    std::set<quint8> shortcutModifiers_; // Control, Alt and Super keys down
    SelectionTimes times_;
    QElapsedTimer clock_;
    std::vector<std::function<void(const Selection&)>> waiting_;
    bool awaitingOwner_ = false;
    bool copyUnpublished_ = false; // what the wait for PRIMARY does not bring is copied
    bool textCame_ = false;
    bool timeCame_ = false;
    QString text_;
    std::optional<xcb_timestamp_t> ownedSince_;
    QTimer limit_;
    // The paste: our text in PRIMARY (into a terminal) until the terminal has read it, on the
    // clipboard until the program has, when the caller waits for that.
    quint64 pastes_ = 0;
    bool pasteKeyIn_ = false;
    QPointer<QMimeData> pasted_;
    bool pastedRead_ = false;
    std::function<void()> taken_;
    QTimer takenLimit_;
    std::unique_ptr<Requests> requests_;
    bool keptKnown_ = false;
    std::optional<QString> kept_;
    QTimer keepLimit_;
    QTimer pasteLimit_;
};

} // namespace tovrika::platform::x11
