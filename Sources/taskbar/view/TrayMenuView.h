#pragma once
// The tray's menus as widgets: a TrayMenu becomes a QMenu whose alternate entries replace the
// entry before them while Alt is held; tray buttons get drag, double-click and right-click
// tracking.
#include "taskbar/TrayMenu.h"

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <functional>

namespace tovrika {

class TrayMenuWidget : public QMenu {
    Q_OBJECT
public:
    TrayMenuWidget(const TrayMenu& menu, QWidget* parent = nullptr);
    // Shows the alternate entries instead of the ones they follow.
    void showAlternates(bool on);
    bool alternatesShown() const { return alternatesShown_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QList<std::pair<QAction*, QAction*>> pairs_; // entry, its alternate
    bool alternatesShown_ = false;
};

// Pops `menu` up with its left edge at `buttonTopLeft.x()` and its bottom `gap` pixels above the
// button's top (global Qt coordinates); the menu deletes itself when closed.
void popUpAbove(QMenu* menu, const QPoint& buttonTopLeft, int gap);

// Mouse tracking of one tray button: a press that moves more than 5 pixels becomes a drag (no
// click then), a double click is counted, a right press asks for the button's menu.
class TrayButtonTracker : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(QPoint globalQt)> drag;
        std::function<void(QPoint globalQt)> dragEnd;
        std::function<void()> contextMenu;
    };
    TrayButtonTracker(QWidget* button, Handlers handlers);
    // The click count of the click being delivered: 2 after a double click.
    int takeClickCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* button_;
    Handlers handlers_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool doubleClicked_ = false;
};

} // namespace tovrika
