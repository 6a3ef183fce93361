#include "taskbar/view/TrayMenuView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace tovrika {

TrayMenuWidget::TrayMenuWidget(const TrayMenu& menu, QWidget* parent) : QMenu(parent) {
    QAction* last = nullptr;
    for (const TrayMenuEntry& e : menu.entries) {
        if (e.separator) {
            addSeparator();
            last = nullptr;
            continue;
        }
        QAction* a = addAction(e.title);
        a->setEnabled(e.enabled);
        if (!e.image.isNull())
            a->setIcon(QIcon(
                QPixmap::fromImage(e.image).scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        else if (!e.iconName.isEmpty())
            a->setIcon(e.iconName.startsWith('/') ? QIcon(e.iconName) : QIcon::fromTheme(e.iconName));
        if (e.action) {
            // The entry's own copy: the tray may be rebuilt while the menu is open.
            connect(a, &QAction::triggered, this,
                    [action = e.action, object = e.representedObject] { action(object); });
        }
        if (e.alternate && last) {
            a->setVisible(false);
            pairs_.append(std::make_pair(last, a));
            last = nullptr;
        } else {
            last = a;
        }
    }
}

void TrayMenuWidget::showAlternates(bool on) {
    alternatesShown_ = on;
    for (auto& [entry, alternate] : pairs_) {
        entry->setVisible(!on);
        alternate->setVisible(on);
    }
}

void TrayMenuWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt && !pairs_.isEmpty()) {
        showAlternates(true);
        return;
    }
    QMenu::keyPressEvent(event);
}

void TrayMenuWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt && !pairs_.isEmpty()) {
        showAlternates(false);
        return;
    }
    QMenu::keyReleaseEvent(event);
}

void popUpAbove(QMenu* menu, const QPoint& buttonTopLeft, int gap) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = menu->sizeHint();
    menu->popup(QPoint(buttonTopLeft.x(), buttonTopLeft.y() - gap - size.height()));
}

TrayButtonTracker::TrayButtonTracker(QWidget* button, Handlers handlers)
    : QObject(button), button_(button), handlers_(std::move(handlers)) {
    button->installEventFilter(this);
}

int TrayButtonTracker::takeClickCount() {
    return std::exchange(doubleClicked_, false) ? 2 : 1;
}

bool TrayButtonTracker::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            if (handlers_.contextMenu) handlers_.contextMenu();
            return true;
        }
        if (e->button() != Qt::LeftButton) return false;
        if (event->type() == QEvent::MouseButtonDblClick) doubleClicked_ = true;
        pressed_ = true;
        dragging_ = false;
        pressAt_ = e->globalPosition().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !handlers_.drag) return false;
        const QPoint at = e->globalPosition().toPoint();
        if (!dragging_ && (at - pressAt_).manhattanLength() <= 5) return false;
        if (!dragging_) {
            dragging_ = true;
            auto* dim = new QGraphicsOpacityEffect(button_);
            dim->setOpacity(0.7);
            button_->setGraphicsEffect(dim);
            if (auto* b = qobject_cast<QAbstractButton*>(button_)) b->setDown(false);
        }
        handlers_.drag(at);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        pressed_ = false;
        if (!dragging_) return false;
        dragging_ = false;
        button_->setGraphicsEffect(nullptr);
        if (auto* b = qobject_cast<QAbstractButton*>(button_)) b->setDown(false);
        if (handlers_.dragEnd) handlers_.dragEnd(e->globalPosition().toPoint());
        return true; // a drag is no click
    }
    default:
        return false;
    }
}

} // namespace tovrika
