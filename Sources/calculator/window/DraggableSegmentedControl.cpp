#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/CalculatorTheme.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace tovrika {

DraggableSegmentedControl::DraggableSegmentedControl(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(false);
}

void DraggableSegmentedControl::setLabels(const QStringList& labels) {
    labels_ = labels;
    if (selected_ >= segmentCount()) selected_ = -1;
    updateGeometry();
    update();
}

void DraggableSegmentedControl::setLabel(int index, const QString& label) {
    if (index < 0 || index >= segmentCount()) return;
    labels_[index] = label;
    update();
}

void DraggableSegmentedControl::setSelectedSegment(int index) {
    selected_ = (index >= 0 && index < segmentCount()) ? index : -1;
    update();
}

std::optional<int> DraggableSegmentedControl::segmentIndex(const QPointF& p) const {
    if (labels_.isEmpty() || !QRectF(rect()).contains(p) || width() <= 0) return std::nullopt;
    const double segment = double(width()) / segmentCount();
    int i = int(std::floor(p.x() / segment));
    return std::clamp(i, 0, segmentCount() - 1);
}

QRect DraggableSegmentedControl::segmentRect(int index) const {
    const double segment = double(width()) / std::max(1, segmentCount());
    return QRect(int(std::round(index * segment)), 0,
                 int(std::round((index + 1) * segment)) - int(std::round(index * segment)), height());
}

QSize DraggableSegmentedControl::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 0;
    for (const QString& l : labels_)
        widest = std::max(widest, fm.horizontalAdvance(l));
    return QSize(std::max(1, segmentCount()) * (widest + 16), fm.height() + 10);
}

QSize DraggableSegmentedControl::minimumSizeHint() const {
    // Compression resistance is low: the rows shrink with the window instead of holding it wide.
    return QSize(segmentCount() * 12, QFontMetrics(font()).height() + 10);
}

QFont DraggableSegmentedControl::labelFont() const {
    QFont f = font();
    f.setPointSizeF(std::max(8.0, f.pointSizeF() - 1));
    return f;
}

// A label cut to fit its segment shows whole as the segment's tooltip.
bool DraggableSegmentedControl::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto index = segmentIndex(help->pos());
    const QString full = index ? labels_[*index] : QString();
    if (full.isEmpty() ||
        QFontMetrics(labelFont()).horizontalAdvance(full) <= segmentRect(*index).width() - 6) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), full, this, segmentRect(*index));
    return true;
}

void DraggableSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(this));
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outer, 6, 6);
    p.fillPath(path, light ? QColor(0, 0, 0, 14) : QColor(255, 255, 255, 16));
    p.setPen(QPen(light ? QColor(0, 0, 0, 30) : QColor(255, 255, 255, 30), 1));
    p.drawPath(path);
    const QFont f = labelFont();
    p.setFont(f);
    for (int i = 0; i < segmentCount(); ++i) {
        const QRect r = segmentRect(i);
        if (i == selected_) {
            QPainterPath sel;
            sel.addRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 5, 5);
            p.fillPath(sel, light ? QColor(Qt::white) : QColor(99, 99, 102));
        } else if (i > 0 && i - 1 != selected_) {
            p.setPen(QPen(light ? QColor(0, 0, 0, 35) : QColor(255, 255, 255, 35), 1));
            p.drawLine(QPointF(r.left() + 0.5, r.top() + 6), QPointF(r.left() + 0.5, r.bottom() - 6));
        }
        p.setPen(palette().color(QPalette::WindowText));
        const QString label = QFontMetrics(f).elidedText(labels_[i], Qt::ElideRight, r.width() - 6);
        p.drawText(r, Qt::AlignCenter, label);
    }
}

void DraggableSegmentedControl::mousePressEvent(QMouseEvent* event) {
    tracking_ = false;
    auto index = segmentIndex(event->position());
    if (!owner || !window() || event->button() != Qt::LeftButton || !index) {
        QWidget::mousePressEvent(event);
        return;
    }
    tracking_ = true;
    pressed_ = index;
    pressWindowPos_ = mapTo(window(), event->position());
    dragging_ = false;
}

void DraggableSegmentedControl::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) return QWidget::mouseMoveEvent(event);
    const QPointF pos = mapTo(window(), event->position());
    if (!dragging_ &&
        std::hypot(pos.x() - pressWindowPos_.x(), pos.y() - pressWindowPos_.y()) > dragThreshold) {
        dragging_ = true;
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
    }
}

void DraggableSegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_) return QWidget::mouseReleaseEvent(event);
    tracking_ = false;
    const int p = *pressed_;
    if (dragging_) {
        dragging_ = false;
        QGuiApplication::restoreOverrideCursor();
        if (!owner || !slotAt || !swap) return;
        const auto slot = slotAt(mapTo(window(), event->position()));
        if (!slot || *slot == ModeSlot{row, p}) return;
        swap(ModeSlot{row, p}, *slot);
        return;
    }
    setSelectedSegment(p);
    if (action) action(this);
}

} // namespace tovrika
