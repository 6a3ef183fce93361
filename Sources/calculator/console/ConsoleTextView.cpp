#include "calculator/console/ConsoleTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

namespace tovrika {

using namespace consolerich;

ConsoleTextView::ConsoleTextView(ConsoleWorkspace& workspace, QWidget* parent)
    : QTextEdit(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("consoleOutput"));
    setDocument(&workspace.document);
    setAcceptRichText(true);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(10);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);

    deleteButton_ = new QToolButton(viewport());
    deleteButton_->setObjectName(QStringLiteral("consoleDeleteButton"));
    deleteButton_->setAutoRaise(true);
    deleteButton_->setText(QStringLiteral("✕"));
    deleteButton_->setStyleSheet(QStringLiteral("QToolButton { color: rgb(255, 59, 48); font-weight: 600; "
                                                "border: none; padding: 0; }"));
    deleteButton_->setToolTip(QCoreApplication::translate("ConsolePanel", "Delete the block"));
    deleteButton_->setCursor(Qt::ArrowCursor);
    deleteButton_->setGeometry(0, 0, 16, 16);
    deleteButton_->hide();
    connect(deleteButton_, &QToolButton::clicked, this, [this] {
        const auto target = deleteTarget_;
        deleteButton_->hide();
        deleteTarget_.reset();
        if (target && deleteRequested) deleteRequested(*target);
    });

    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (recording_ && added > 0) inserted_.append({position, added});
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor c = textCursor();
        workspace_.caret = c.selectionStart();
        workspace_.consoleLastCaret = c.position();
        // Text typed next to a block starts plain: label colour, the 13-point text font.
        const QTextCharFormat current = c.charFormat();
        // (Never with a selection: setting the format would then re-format the selected text.)
        if (!c.hasSelection() &&
            (current.hasProperty(BlockUnit) || current.hasProperty(LogIndex) || current.isImageFormat())) {
            QTextCharFormat plain;
            plain.setFont(consoleTextFont(13));
            plain.setForeground(workspace_.look.label());
            setCurrentCharFormat(plain);
        }
        showDeleteButton(std::max(c.position() - 1, 0));
    });
}

std::optional<int> ConsoleTextView::characterIndex(QPoint viewportPoint) const {
    const int length = textLength(*document());
    if (length == 0) return std::nullopt;
    const QTextCursor c = cursorForPosition(viewportPoint);
    int index = c.position();
    // The caret position nearest the point is the left edge of the character under it, or the
    // right edge when the point is in the character's right half.
    if (index > 0 && viewportPoint.x() < cursorRect(c).x() && !c.atBlockStart()) --index;
    return std::clamp(index, 0, length - 1);
}

bool ConsoleTextView::isAttachment(QPoint viewportPoint) const {
    const auto index = characterIndex(viewportPoint);
    return index && document()->characterAt(*index) == QChar::ObjectReplacementCharacter;
}

void ConsoleTextView::showDeleteButton(int character) {
    const QTextDocument& doc = *document();
    const int length = textLength(doc);
    if (!deleteButton_ || length == 0 || character < 0 || character >= length) return;
    std::optional<Range> run = runAt(doc, character, BlockUnit);
    std::optional<DeleteTarget> target;
    if (run) {
        target = DeleteTarget{false, *blockUnitAt(doc, character)};
    } else if ((run = runAt(doc, character, LogIndex))) {
        // A log entry's button deletes that entry, never a formula block of the same number.
        target = DeleteTarget{true, *logIndexAt(doc, character)};
    }
    if (!target) {
        deleteButton_->hide();
        deleteTarget_.reset();
        return;
    }
    QTextCursor first(document());
    first.setPosition(run->start);
    const QRect rect = cursorRect(first);
    deleteButton_->setGeometry(std::max(viewport()->width() - 24, 4), rect.top() + 4, 16, 16);
    deleteTarget_ = target;
    deleteButton_->show();
    deleteButton_->raise();
}

void ConsoleTextView::hoverEnded() {
    if (!deleteButton_) return;
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    if (!deleteButton_->geometry().adjusted(-4, -4, 4, 4).contains(mouse)) deleteButton_->hide();
}

bool ConsoleTextView::mergeFormatGuarded(const QTextCharFormat& format) {
    const QTextCursor c = textCursor();
    if (c.hasSelection() &&
        touchesProtected(*document(), c.selectionStart(), c.selectionEnd() - c.selectionStart())) {
        if (workspace_.beep) workspace_.beep();
        return false;
    }
    mergeCurrentCharFormat(format);
    return true;
}

bool ConsoleTextView::guarded(int start, int length, const QString& replacement,
                              const std::function<void()>& apply) {
    switch (workspace_.shouldChangeText(start, length, replacement)) {
    case ConsoleWorkspace::Guard::Refuse:
        return false;
    case ConsoleWorkspace::Guard::TookOver: {
        QTextCursor c(document());
        c.setPosition(std::min(workspace_.caret, textLength(*document())));
        setTextCursor(c);
        if (textEdited) textEdited();
        return true;
    }
    case ConsoleWorkspace::Guard::Allow:
        break;
    }
    inserted_.clear();
    recording_ = true;
    apply();
    recording_ = false;
    const auto ranges = inserted_;
    inserted_.clear();
    for (const auto& [position, added] : ranges)
        workspace_.stripMarks(position, added);
    if (textEdited) textEdited();
    return true;
}

std::optional<std::pair<int, int>> ConsoleTextView::deletionRange(QKeyEvent* event) const {
    QTextCursor c = textCursor();
    if (c.hasSelection()) return std::pair{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::Delete))
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteStartOfWord))
        c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteEndOfWord))
        c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteEndOfLine))
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        c.movePosition(QTextCursor::StartOfBlock);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else if (event->key() == Qt::Key_Backspace)
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    else
        return std::nullopt;
    if (!c.hasSelection()) return std::nullopt;
    return std::pair{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

void ConsoleTextView::keyPressEvent(QKeyEvent* event) {
    if (completionKey && completionKey(event)) return;
    const auto base = [this, event] { QTextEdit::keyPressEvent(event); };
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier &&
        (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U)) {
        const auto& hook = event->key() == Qt::Key_B   ? toggleBold
                           : event->key() == Qt::Key_I ? toggleItalic
                                                       : toggleUnderline;
        if (hook) hook();
        return;
    }
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int length = c.selectionEnd() - start;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guarded(start, length, QStringLiteral("\n"), base);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (length > 0) guarded(start, length, QString(), base);
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
        event->matches(QKeySequence::Redo) || event->matches(QKeySequence::Copy) ||
        event->matches(QKeySequence::SelectAll)) {
        base();
        return;
    }
    if (const auto range = deletionRange(event);
        range &&
        (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
         event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine))) {
        guarded(range->first, range->second, QString(), base);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && (text[0].isPrint() || text[0] == u'\t') && !(mods & Qt::ControlModifier)) {
        guarded(start, length, text, base);
        return;
    }
    base();
}

void ConsoleTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    const QTextCursor c = textCursor();
    if (!guarded(c.selectionStart(), c.selectionEnd() - c.selectionStart(), event->commitString(),
                 [&] { QTextEdit::inputMethodEvent(event); }))
        event->ignore();
}

void ConsoleTextView::insertFromMimeData(const QMimeData* source) {
    const QTextCursor c = textCursor();
    QString text = source->hasText() ? source->text() : QStringLiteral("\uFFFC");
    if (text == QLatin1String("\n")) text = QStringLiteral("\n\n"); // a pasted line break is no Return
    guarded(c.selectionStart(), c.selectionEnd() - c.selectionStart(), text,
            [&] { QTextEdit::insertFromMimeData(source); });
}

void ConsoleTextView::dropEvent(QDropEvent* event) {
    const int at = cursorForPosition(event->position().toPoint()).position();
    const QTextCursor c = textCursor();
    // A move out of this view would first remove the dragged text: never out of a block, and
    // only when the text can go in where it is dropped.
    const bool fromHere = event->source() == this || event->source() == viewport();
    if (fromHere && c.hasSelection() &&
        touchesProtected(*document(), c.selectionStart(), c.selectionEnd() - c.selectionStart()))
        event->setDropAction(Qt::CopyAction);
    const int length = textLength(*document());
    bool inside = false;
    for (Property p : {BlockUnit, LogIndex})
        if (at >= 1 && at < length) {
            const QTextCharFormat before = formatAt(*document(), at - 1);
            const QTextCharFormat after = formatAt(*document(), at);
            inside = inside || (before.hasProperty(p) && after.hasProperty(p) &&
                                before.property(p) == after.property(p));
        }
    if (inside) {
        if (workspace_.beep) workspace_.beep();
        event->ignore();
        return;
    }
    QTextEdit::dropEvent(event);
}

void ConsoleTextView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const auto index = characterIndex(point);
    if (event->button() != Qt::LeftButton || !index) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    // Links first: a log entry's link must reach its handler.
    const QString anchor = anchorAt(point);
    if (!anchor.isEmpty() && activateLink) {
        activateLink(anchor, *index);
        return;
    }
    const QTextCharFormat f = formatAt(*document(), *index);
    if (f.hasProperty(BlockUnit)) {
        if (editBlockAt) editBlockAt(*index);
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void ConsoleTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (const auto index = characterIndex(point); index && event->button() == Qt::LeftButton) {
        const QTextCharFormat f = formatAt(*document(), *index);
        if (f.property(BlockPlot).typeId() == QMetaType::QString) {
            if (openPlot) openPlot(f.stringProperty(BlockPlot));
            return;
        }
        if (f.hasProperty(BlockUnit)) return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

void ConsoleTextView::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    if (const auto index = characterIndex(point)) showDeleteButton(*index);
    if (isAttachment(point))
        viewport()->setCursor(Qt::ArrowCursor);
    else if (!anchorAt(point).isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->setCursor(Qt::IBeamCursor);
}

void ConsoleTextView::leaveEvent(QEvent* event) {
    QTextEdit::leaveEvent(event);
    hoverEnded();
}

void ConsoleTextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    const int width = viewport()->width();
    if (std::abs(width - lastWidth_) > 0 && lastWidth_ != 0 && widthChanged) widthChanged();
    lastWidth_ = width;
}

} // namespace tovrika
