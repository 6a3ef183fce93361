#pragma once
// The platform's own way to take the focused window's selected text and to paste into it, for the
// copy and paste the suite does itself (the layout converter, a clipboard pick, a staged file).
// Where no such service is installed the suite presses Command+C and Command+V, which the system
// takes for copy and paste everywhere. On X11 those are Ctrl+C and Ctrl+V, an interrupt and a
// quoted key in a terminal: there the selection is read as the PRIMARY selection, with no key
// posted, and the paste is Shift+Insert, which text fields and terminals alike take. A selection
// made with keys in a program that does not publish it is copied with Control+Insert, never in a
// terminal.
#include "platform/Event.h"
#include "platform/EventTaps.h"

#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

class EditActions {
public:
    virtual ~EditActions() = default;
    // What readSelection found: the selected text (empty when nothing is selected there, or the
    // owner does not answer in time), or a selection the program made with keys and keeps to
    // itself, which `copyKey` copies to the pasteboard.
    struct Selection {
        QString text;
        std::optional<KeyCombination> copyKey;
    };
    // Reads the selection of the focused window and answers on the main thread, once. Never
    // answers before returning.
    virtual void readSelection(std::function<void(const Selection& found)> done) = 0;
    // The chord that pastes text in the focused window.
    virtual KeyCombination pasteKey() const = 0;
    // Makes `text` what pasteKey() pastes wherever it reads other than the pasteboard, which the
    // caller has already set to it.
    virtual void preparePaste(const QString& text) = 0;
    // The same for text that is on the pasteboard only until the paste has taken it: `taken` runs
    // on the main thread once the program has read it after the paste key, or once that is too
    // late; never before this returns. False where the platform cannot tell (`taken` never runs,
    // and the caller waits as long as a program takes).
    virtual bool preparePasteTaken(const QString& text, std::function<void()> taken) {
        (void)taken;
        preparePaste(text);
        return false;
    }
};

} // namespace tovrika::platform
