#pragma once
// Copy and paste as X11 programs take them: what is selected is the PRIMARY selection, read with no
// key posted, and Shift+Insert pastes, in text fields (the clipboard) and in terminals (PRIMARY,
// which is set to the same text first when a terminal, known by its window class, has the focus).
// Ctrl+C and Ctrl+V would interrupt a terminal's program and quote the next key.
//
// PRIMARY outlives what the user sees selected: a program keeps it after the text was typed over
// or the user moved on. It counts as the focused window's selection only when the program with the
// focus owns it and took it no earlier than the last key typed with no Control, Alt or Super held;
// otherwise nothing is selected. A selection the suite made for its own paste never counts.
#include "platform/EditActions.h"
#include "platform/x11/X11Connection.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tovrika::platform::x11 {

class X11EditActions : public EditActions {
public:
    // On the keyboard's connection, whose raw key events tell when the user last typed.
    explicit X11EditActions(std::shared_ptr<X11Connection> x);
    ~X11EditActions() override;
    X11EditActions(const X11EditActions&) = delete;
    X11EditActions& operator=(const X11EditActions&) = delete;

    void readSelection(std::function<void(const QString& text)> done) override;
    KeyCombination pasteKey() const override { return {KeyCode::Insert, EventFlags::Shift}; }
    void preparePaste(const QString& text) override;
    // How long the selection's owner has to answer.
    static constexpr int answerLimitMs = 1000;

private:
    void handle(const xcb_generic_event_t* event);
    void received(xcb_atom_t property);
    void answer(const QString& text);
    // Whether the window with the focus is a terminal's, by its class.
    bool focusedIsTerminal();
    // The selection's owner, when it is the program with the focus.
    std::optional<xcb_window_t> focusedOwner();
    std::shared_ptr<X11Connection> x_;
    int handler_ = 0;
    quint8 xiOpcode_ = 0;
    xcb_window_t window_ = 0; // ours, where the owner puts what it converts
    xcb_atom_t textProperty_ = 0;
    xcb_atom_t timeProperty_ = 0;
    std::set<quint8> shortcutModifiers_; // Control, Alt and Super keys down
    std::optional<xcb_timestamp_t> lastTyped_;
    std::vector<std::function<void(const QString&)>> waiting_;
    bool textCame_ = false;
    bool timeCame_ = false;
    QString text_;
    std::optional<xcb_timestamp_t> ownedSince_;
    QTimer limit_;
};

} // namespace tovrika::platform::x11
