#pragma once
// The console's document view: a rich-text editor over the workspace's document that refuses
// edits which would cut into a formula block or a log entry, turns "!" lines into blocks, hands
// clicks on blocks and links to the panel, and floats a delete button at the block under the
// mouse.
#include "calculator/console/ConsoleWorkspace.h"

#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <optional>

namespace tovrika {

class ConsoleTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit ConsoleTextView(ConsoleWorkspace& workspace, QWidget* parent = nullptr);

    // What the hover button deletes: a formula block by id, or a log entry by index.
    struct DeleteTarget {
        bool logEntry = false;
        qint64 id = 0;
        bool operator==(const DeleteTarget&) const = default;
    };

    QToolButton* deleteButton() const { return deleteButton_; }
    std::optional<DeleteTarget> deleteTarget() const { return deleteTarget_; }

    // The character under a point of the viewport, or nothing for an empty document.
    std::optional<int> characterIndex(QPoint viewportPoint) const;
    bool isAttachment(QPoint viewportPoint) const;

    // Shows the delete button beside the block or entry holding the character, or hides it.
    void showDeleteButton(int character);
    void hoverEnded();

    // A format change of the selection, refused (with a beep) when it touches a block or entry.
    bool mergeFormatGuarded(const QTextCharFormat& format);

    // Hooks for the panel.
    std::function<void(int index)> editBlockAt;              // a click on a formula block
    std::function<void(const QString& expression)> openPlot; // a double click on a block's plot
    // A click on a link: its href as written and the clicked character.
    std::function<void(const QString& href, int index)> activateLink;
    std::function<void(const DeleteTarget&)> deleteRequested;
    std::function<void()> toggleBold, toggleItalic, toggleUnderline; // Ctrl+B/I/U
    std::function<void()> widthChanged;
    // Keys the completion pop-up takes while it is open for the document; true when taken.
    std::function<bool(QKeyEvent*)> completionKey;
    std::function<void()> textEdited;

    // Paste and drop insert through here (public so tests can paste).
    void insertFromMimeData(const QMimeData* source) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Runs a change the user asked for, as the guard allows; what it inserted is stripped of
    // the marks of blocks and entries.
    bool guarded(int start, int length, const QString& replacement, const std::function<void()>& apply);
    std::optional<std::pair<int, int>> deletionRange(QKeyEvent* event) const;

    ConsoleWorkspace& workspace_;
    QToolButton* deleteButton_ = nullptr;
    std::optional<DeleteTarget> deleteTarget_;
    QList<std::pair<int, int>> inserted_;
    bool recording_ = false;
    int lastWidth_ = 0;
};

} // namespace tovrika
