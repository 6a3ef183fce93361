// The behaviour of the bar's buttons: right clicks and context menus, own hover, drag tracking,
// live reordering of the application buttons, and dropping applications on the bar to pin them.
#include "api/WindowActions.h"
#include "app/SystemTheme.h"
#include "platform/Appearance.h"
#include "platform/SymbolImages.h"
#include "taskbar/view/TaskbarBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <cmath>

namespace tovrika {

// ---------------------------------------------------------------- HoverButton

void HoverButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && onRightClick) {
        onRightClick(); // instead of the platform's handling
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    if (!managesOwnHover) return;
    hovering = true;
    update();
}

void HoverButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (!managesOwnHover) return;
    hovering = false;
    update();
}

// ---------------------------------------------------------------- TaskbarIconButton

void TaskbarIconButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        if (popUpOwnMenu()) {
            event->accept();
            return;
        }
        HoverButton::mousePressEvent(event); // the right-click callback, else the platform's
        return;
    }
    if (event->button() != Qt::LeftButton || !onDrag) {
        HoverButton::mousePressEvent(event); // an ordinary button
        return;
    }
    tracking_ = true;
    dragging_ = false;
    pressWindowPos_ = event->scenePosition();
    setDown(true);
    update();
    event->accept();
}

void TaskbarIconButton::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) {
        HoverButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->scenePosition();
    if (!dragging_) {
        const double dx = at.x() - pressWindowPos_.x(), dy = at.y() - pressWindowPos_.y();
        if (std::max(std::abs(dx), std::abs(dy)) <= 5) return; // 5 points is still a click
        dragging_ = true;
        alpha = 0.7;
        update();
    }
    if (onDrag) onDrag(this, at);
}

void TaskbarIconButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_ || event->button() != Qt::LeftButton) {
        HoverButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool dragged = dragging_;
    tracking_ = false;
    dragging_ = false;
    setDown(false);
    alpha = 1.0;
    update();
    // What follows may rebuild the bar and drop this button (deleted later, never now).
    if (dragged) {
        if (onDragEnd) onDragEnd(this);
    } else {
        Q_EMIT clicked(false); // on release wherever the pointer is: no drag means a click
    }
}

bool TaskbarIconButton::popUpOwnMenu() {
    QMenu* menu = menuProvider ? menuProvider() : nullptr;
    const bool fresh = menu != nullptr;
    if (!menu) menu = ownMenu;
    if (!menu) return false;
    if (!parentWidget() || !window()->isVisible()) {
        if (fresh) menu->deleteLater();
        return false;
    }
    // No window preview while the menu is open.
    if (previews) {
        previews->setPreviewsSuppressedForMenu(true);
        previews->dismissPreviews(false, false);
        previews->cancelPreviewShow();
    }
    connect(
        menu, &QMenu::aboutToHide, menu,
        [menu, fresh, shown = previews] {
            if (shown) shown->setPreviewsSuppressedForMenu(false);
            if (fresh) menu->deleteLater();
        },
        Qt::SingleShotConnection);
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    menu->popup(QPoint(topLeft.x(), topLeft.y() - 4 - menu->sizeHint().height()));
    shownMenu_ = menu;
    return true;
}

// ---------------------------------------------------------------- the bar's application buttons

void TaskbarBar::configureAppButton(TaskbarIconButton* b, const AppButton& app) {
    QColor accent(0x00, 0x7a, 0xff);
    if (auto* look = appearance_) accent = look->accentColor();
    if (app.active) {
        b->indicatorColor = accent;
    } else if (SystemTheme::isDark(&parts_.services.defaults)) {
        b->indicatorColor = QColor(255, 255, 255, int(std::lround(0.55 * 255)));
    } else {
        b->indicatorColor = accent;
        b->indicatorColor.setAlphaF(0.75f);
    }
    QPointer<TaskbarBar> self(this);
    b->onDrag = [self](TaskbarIconButton* button, const QPointF& at) {
        if (self) self->handleIconDrag(button, at);
    };
    b->onDragEnd = [self](TaskbarIconButton* button) {
        if (self) self->finishIconDrag(button);
    };
    b->menuProvider = [self, path = app.bundlePath, pid = app.pid]() -> QMenu* {
        if (!self) return nullptr;
        AppRow& row = self->parts_.appRow;
        return buildAppMenu(self, row, row.contextMenuFor(path, pid));
    };
}

QMenu* buildAppMenu(QWidget* parent, AppRow& row, const QList<AppMenuItem>& items) {
    auto* menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    for (const AppMenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // A window title is shown as it is: "&" marks no shortcut here.
        QAction* action = menu->addAction(QString(item.title).replace('&', QLatin1String("&&")));
        if (!item.image.isEmpty()) action->setIcon(QIcon(platform::SymbolImages::path(item.image)));
        action->setData(item.representedObject);
        QObject::connect(action, &QAction::triggered, menu,
                         [&row, name = item.action, object = item.representedObject] {
                             row.performMenuAction(name, object);
                         });
    }
    return menu;
}

QList<taskbar::DragSlot> TaskbarBar::dragSlots() const {
    const int origin = rowLayout_->geometry().left();
    QList<taskbar::DragSlot> out;
    for (QWidget* w : rowWidgets_) {
        taskbar::DragSlot s;
        s.left = w->x() - origin;
        s.width = w->width();
        if (auto* b = qobject_cast<TaskbarIconButton*>(w)) {
            s.pinned = b->isPinnedSection;
            s.path = b->bundlePath;
            s.pid = b->pid;
        } else {
            s.separator = true;
        }
        out.append(s);
    }
    return out;
}

void TaskbarBar::handleIconDrag(TaskbarIconButton* button, const QPointF& windowPos) {
    const qsizetype index = rowWidgets_.indexOf(button);
    if (!rowLayout_ || index < 0) return;
    const double origin = rowLayout_->geometry().left();
    const double x = windowPos.x() - origin; // in the row's coordinates
    button->lastDragCenterX = x;
    if (auto target = taskbar::dragTargetIndex(dragSlots(), int(index), x)) {
        rowWidgets_.removeAt(index);
        rowWidgets_.insert(*target, button);
        rowLayout_->removeWidget(button);
        rowLayout_->insertWidget(*target, button, 0, Qt::AlignVCenter);
        layout()->activate(); // the others make room now
    }
    // The icon follows the pointer, above its neighbours.
    button->raise();
    button->move(int(std::lround(origin + x - button->width() / 2.0)), button->y());
}

void TaskbarBar::finishIconDrag(TaskbarIconButton* button) {
    const qsizetype index = rowWidgets_.indexOf(button);
    if (!rowLayout_ || index < 0) return;
    parts_.appRow.finishIconDrag(dragSlots(), int(index), button->lastDragCenterX);
}

// ---------------------------------------------------------------- dropping applications

bool BundleDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!taskbar::droppedAppPath(e->mimeData()->urls()).isEmpty()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QString path = taskbar::droppedAppPath(e->mimeData()->urls());
        if (!path.isEmpty() && row_.pinAppByPath(path)) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace tovrika
