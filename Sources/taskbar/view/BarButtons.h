#pragma once
// The bar's buttons: a flat button with its own hover and press colours, and the button of an
// application or tray item with its picture, running indicator, badge, menu and drag tracking.
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

namespace tovrika {

class TaskbarPreviews;

// A flat button whose background shows the press colour while pressed, else the hover colour
// while `hovering`, else its base colour.
class HoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);
    std::optional<QColor> baseBackgroundColor;
    // The label colour at 0.12 and 0.25, as the appearance was when the button was made.
    QColor hoverColor;
    QColor pressColor;
    bool hovering = false;
    int cornerRadius = 8;
    // The tooltip the bar shows itself (Qt's own tooltips stay off).
    QString tip;
    QColor currentBackground() const;
    // Replaces the platform's right-click handling when set.
    std::function<void()> onRightClick;
    // False: the container drives `hovering`; the button never changes it itself.
    bool managesOwnHover = true;
    double alpha = 1.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class TaskbarIconButton : public HoverButton {
    Q_OBJECT
public:
    explicit TaskbarIconButton(QWidget* parent = nullptr);
    QString trayKey;
    QString bundlePath;
    std::optional<qint64> pid;
    QString ncClientId;
    bool isPinnedSection = false;
    bool running = false;
    bool active = false;
    QImage picture; // drawn at the button's centre
    QColor tint;    // applied to symbol pictures
    double pictureSide = 0;
    QColor indicatorColor; // the running indicator's colour

    // Drag tracking: with `onDrag` set a press that moves more than 5 points is a drag (each step
    // reports the pointer in window coordinates) and any other release is a click.
    double lastDragCenterX = 0;
    std::function<void(TaskbarIconButton*, const QPointF& windowPos)> onDrag;
    std::function<void(TaskbarIconButton*)> onDragEnd;
    // Builds the context menu at each right click; the button's own menu is the fallback.
    std::function<QMenu*()> menuProvider;
    QMenu* ownMenu = nullptr;
    // Kept hidden while the menu is open; none: the bar has no previews.
    TaskbarPreviews* previews = nullptr;
    // Shows the menu with its bottom edge 4 points above the button; false when there is none.
    bool popUpOwnMenu();
    QMenu* shownMenu() const { return shownMenu_; }

    std::optional<QString> badgeValue;
    void setBadge(const std::optional<QString>& value);
    // The pill's rectangle in the button, when there is a badge.
    std::optional<QRect> badgeRect() const;
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool tracking_ = false;
    bool dragging_ = false;
    QPointF pressWindowPos_;
    QPointer<QMenu> shownMenu_;
};

} // namespace tovrika
