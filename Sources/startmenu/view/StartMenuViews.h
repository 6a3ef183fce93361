#pragma once
// The widgets the start menu and its flyouts are made of: the row button, the translucent
// rounded window with its scrolling list, and the symbol pictures of rows.
#include "startmenu/FavoritesStore.h"
#include "startmenu/StartMenuDrag.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tovrika::startmenu {

// One row (or a small button beside a row). Rows of the menu and of the flyouts leave their
// hover highlight to the window that holds them; the star and open buttons track it themselves.
class StartRowButton : public QPushButton {
    Q_OBJECT
public:
    explicit StartRowButton(QWidget* parent = nullptr);

    QString bundlePath;
    std::optional<FavPath> favNodePath;
    std::optional<FavPath> favParentPath;
    int favChildIndex = -1;
    bool managesOwnHover = false;
    bool hovering = false;
    std::optional<QColor> baseBackgroundColor;
    QColor hoverColor = QColor(127, 127, 127, 56);
    QColor pressColor = QColor(127, 127, 127, 90);
    // The colour under a row that a dragged item would drop into: the bar's accent.
    QColor dropColor = QColor(0, 77, 184);
    int cornerRadius = 6;
    bool iconOnly = false;
    // The picture: a template image drawn in `tint`, or a full-colour icon found on first paint.
    QImage symbolImage;
    QColor tint;
    std::function<QIcon()> iconLoader;
    QIcon loadedIcon;
    // The context menu, built when the row is right-clicked.
    std::function<QMenu*()> menuProvider;
    // A row that opens a flyout: the flyout's owner key and what a click does. Resting on the row
    // opens the flyout as a click would.
    QString flyoutKey;
    std::function<void()> openFlyout;

    // Dragging: a press that moves more than `dragThreshold` points either way drags the row
    // instead of clicking it. onDrag gets every later move, onDragEnd the release (global Qt
    // points); rows without onDrag only click.
    static constexpr double dragThreshold = 5;
    DragRowKind dragKind = DragRowKind::other;
    std::function<void(StartRowButton*, const QPointF&)> onDrag;
    std::function<void(StartRowButton*, const QPointF&)> onDragEnd;
    bool isDragging() const { return press_ == Press::dragging; }
    // Ends a drag without onDragEnd; the rest of the press neither drags nor clicks.
    void cancelDrag();
    // The row as it looks undimmed, for the floating picture.
    QPixmap undimmedPicture();
    // A drop target under the pointer.
    bool dropHighlight = false;
    void setDropHighlight(bool on);

    void setHovering(bool on);
    QColor currentBackground() const;
    bool iconLoaded() const { return iconLoaded_; }
    // The width that shows the whole label beside the picture.
    int wholeLabelWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Press { none, pressed, dragging, cancelled };
    bool iconLoaded_ = false;
    Press press_ = Press::none;
    QPointF pressAt_;
    bool dimmed_ = false;
};

// A borderless, non-activating window above the bar with a rounded translucent background and a
// vertical list that scrolls when it is taller than the window.
class StartMenuWindow : public QWidget {
    Q_OBJECT
public:
    StartMenuWindow();
    QVBoxLayout* list() const { return list_; }
    QWidget* listWidget() const { return listWidget_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The list's height plus the 6-point margins above and below.
    double contentHeight() const;
    // Rows whose highlight this window drives.
    QList<QPointer<StartRowButton>> rows;
    // Highlights the row under the global Qt point; none for a point outside every row.
    void hoverAt(const QPoint& globalQt);
    void clearHover();
    StartRowButton* hoveredRow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* scroll_ = nullptr;
    QWidget* listWidget_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};

// A symbol image at a point size, left-aligned and centred vertically in a 25-point square (an
// empty square when the symbol is unknown).
QImage columnSymbol(const QString& name, double pointSize);
// The symbol alone at its size, or a null image when it is unknown.
QImage symbolPicture(const QString& name, double pointSize);

} // namespace tovrika::startmenu
