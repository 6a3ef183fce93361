#pragma once
// The simulated focused element: a text field that applies the key events that reach it. Key
// events with a Unicode string type that string; others type what their key gives in the current
// input source's layout (with Shift). Backspace, Forward Delete, Return, Tab, the arrows and the
// Command shortcuts A, C, X, V (through the Pasteboard service) work as in a text editor, and so
// do Control+Insert and Shift+Insert, which copy and paste.
#include "platform/Event.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"

#include <QString>
#include <QStringList>

namespace tovrika::platform::sim {

class SimTextField {
public:
    // Without a pasteboard the Command shortcuts copy and paste nothing; without input sources
    // keys without a Unicode string type nothing.
    SimTextField(Pasteboard* pasteboard, InputSources* sources)
        : pasteboard_(pasteboard), sources_(sources) {}

    void apply(const Event& event);

    QString text() const { return text_; }
    // Replaces the text; the caret goes to the end, nothing selected.
    void setText(const QString& text);
    int cursor() const { return cursor_; }
    void setCursor(int position);
    // Selects [start, end) (UTF-16 positions); the caret at `end`.
    void select(int start, int end);
    QString selectedText() const;

    // A chat input: Return sends the text (appended to `sent`, the field empties) and Shift+Return
    // starts a new line.
    bool returnSends = false;
    QStringList sent;

private:
    void insert(const QString& s);
    void deleteBackward();
    void deleteForward();
    int previousBoundary(int pos) const;
    int nextBoundary(int pos) const;
    bool hasSelection() const { return anchor_ != cursor_; }
    void removeSelection();

    Pasteboard* pasteboard_;
    InputSources* sources_;
    QString text_;
    int cursor_ = 0;
    int anchor_ = 0;
};

} // namespace tovrika::platform::sim
