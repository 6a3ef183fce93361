#include "platform/sim/SimTextField.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace tovrika::platform::sim {

namespace {
constexpr quint16 kKeyA = 0, kKeyX = 7;
}

void SimTextField::setText(const QString& text) {
    text_ = text;
    cursor_ = anchor_ = int(text_.size());
}

void SimTextField::setCursor(int position) {
    cursor_ = anchor_ = std::clamp(position, 0, int(text_.size()));
}

void SimTextField::select(int start, int end) {
    anchor_ = std::clamp(start, 0, int(text_.size()));
    cursor_ = std::clamp(end, 0, int(text_.size()));
}

QString SimTextField::selectedText() const {
    const int a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    return text_.mid(a, b - a);
}

void SimTextField::removeSelection() {
    const int a = std::min(anchor_, cursor_), b = std::max(anchor_, cursor_);
    text_.remove(a, b - a);
    cursor_ = anchor_ = a;
}

void SimTextField::insert(const QString& s) {
    if (hasSelection()) removeSelection();
    text_.insert(cursor_, s);
    cursor_ += int(s.size());
    anchor_ = cursor_;
}

int SimTextField::previousBoundary(int pos) const {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text_);
    f.setPosition(pos);
    const qsizetype p = f.toPreviousBoundary();
    return p < 0 ? 0 : int(p);
}

int SimTextField::nextBoundary(int pos) const {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text_);
    f.setPosition(pos);
    const qsizetype p = f.toNextBoundary();
    return p < 0 ? int(text_.size()) : int(p);
}

void SimTextField::deleteBackward() {
    if (hasSelection()) return removeSelection();
    if (cursor_ == 0) return;
    const int from = previousBoundary(cursor_);
    text_.remove(from, cursor_ - from);
    cursor_ = anchor_ = from;
}

void SimTextField::deleteForward() {
    if (hasSelection()) return removeSelection();
    if (cursor_ >= text_.size()) return;
    const int to = nextBoundary(cursor_);
    text_.remove(cursor_, to - cursor_);
}

void SimTextField::apply(const Event& event) {
    if (event.type() != EventType::KeyDown) return;
    const quint64 flags = event.flags();
    const quint16 key = event.keyCode();
    const bool shift = flags & EventFlags::Shift;

    if (flags & EventFlags::Command) {
        if (key == kKeyA) select(0, int(text_.size()));
        if (!pasteboard_) return;
        if ((key == KeyCode::C || key == kKeyX) && hasSelection()) {
            pasteboard_->setString(selectedText());
            if (key == kKeyX) removeSelection();
        } else if (key == KeyCode::V) {
            if (auto s = pasteboard_->string()) insert(*s);
        }
        return;
    }
    // Copy and paste as X11 text fields also take them: Control+Insert and Shift+Insert.
    if (key == KeyCode::Insert && pasteboard_ && !(flags & EventFlags::Option)) {
        const quint64 held = flags & (EventFlags::Control | EventFlags::Shift);
        if (held == EventFlags::Control && hasSelection()) {
            pasteboard_->setString(selectedText());
        } else if (held == EventFlags::Shift) {
            if (auto s = pasteboard_->string()) insert(*s);
        }
        return;
    }
    if (flags & (EventFlags::Control | EventFlags::Option)) return;

    if (!event.unicodeString().isEmpty()) return insert(event.unicodeString());

    switch (key) {
    case KeyCode::Backspace:
        return deleteBackward();
    case KeyCode::ForwardDelete:
        return deleteForward();
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
        if (returnSends && !shift) {
            sent.append(text_);
            setText({});
            return;
        }
        return insert("\n");
    case KeyCode::Tab:
        return insert("\t");
    case KeyCode::LeftArrow:
        return setCursor(hasSelection() ? std::min(anchor_, cursor_) : previousBoundary(cursor_));
    case KeyCode::RightArrow:
        return setCursor(hasSelection() ? std::max(anchor_, cursor_) : nextBoundary(cursor_));
    case KeyCode::Home:
        return setCursor(0);
    case KeyCode::End:
        return setCursor(int(text_.size()));
    default:
        break;
    }

    InputSourceRef current = sources_ ? sources_->currentKeyboardSource() : nullptr;
    if (!current || !current->layout) return;
    const char32_t c = current->layout->character(key, shift);
    if (!c) return;
    QString s = QString::fromUcs4(&c, 1);
    if ((flags & EventFlags::CapsLock) && s.at(0).isLetter()) // Caps Lock changes letters only
        s = shift ? s.toLower() : s.toUpper();
    insert(s);
}

} // namespace tovrika::platform::sim
