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
