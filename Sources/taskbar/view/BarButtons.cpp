#include "taskbar/view/BarButtons.h"
#include "api/WindowActions.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tovrika {

HoverButton::HoverButton(QWidget* parent) : QPushButton(parent) {
    hoverColor = palette().color(QPalette::WindowText);
    hoverColor.setAlphaF(0.12f);
    pressColor = palette().color(QPalette::WindowText);
    pressColor.setAlphaF(0.25f);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

QColor HoverButton::currentBackground() const {
    if (isDown()) return pressColor;
    if (hovering) return hoverColor;
    return baseBackgroundColor.value_or(QColor(Qt::transparent));
}

void HoverButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentBackground());
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (!icon().isNull()) {
        const QSize s = iconSize();
        icon().paint(&p,
                     QRect((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()));
    }
}

TaskbarIconButton::TaskbarIconButton(QWidget* parent) : HoverButton(parent) {}

void TaskbarIconButton::setBadge(const std::optional<QString>& value) {
    if (value == badgeValue) return;
    badgeValue = value;
    update();
}

QString TaskbarIconButton::badgeText() const {
    return badgeValue ? taskbar::badgePill(*badgeValue).text : QString();
}

std::optional<QRect> TaskbarIconButton::badgeRect() const {
    if (!badgeValue || width() <= 0) return std::nullopt;
    const auto pill = taskbar::badgePill(*badgeValue);
    return QRect(width() - pill.width, 0, pill.width, pill.height); // the top-right corner
}

void TaskbarIconButton::paintEvent(QPaintEvent* e) {
    HoverButton::paintEvent(e);
    QPainter p(this);
    p.setOpacity(alpha);
    p.setRenderHint(QPainter::Antialiasing);
    if (!picture.isNull()) {
        const QImage img = tint.isValid() ? drawn::tinted(picture, tint) : picture;
        const double side = pictureSide > 0 ? pictureSide : std::min(width(), height()) - 4;
        p.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), img);
    }
    if (running) {
        // The running indicator along the bottom edge: wide for the active application.
        const double w = active ? 18 : 8;
        p.setPen(Qt::NoPen);
        p.setBrush(indicatorColor.isValid() ? indicatorColor : QColor(0x00, 0x7a, 0xff));
        p.drawRoundedRect(QRectF((width() - w) / 2, height() - 3, w, 3), 1.5, 1.5);
    }
    if (auto r = badgeRect()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 59, 48)); // system red
        p.drawRoundedRect(QRectF(*r), 7, 7);
        QFont f = font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(r->x(), r->y() + 2, r->width(), 11), Qt::AlignCenter, badgeText());
    }
}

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

} // namespace tovrika
