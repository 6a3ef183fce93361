#include "ui/ScaledHostView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QResizeEvent>
#include <cmath>

namespace tovrika {

ScaledHostView::ScaledHostView(QWidget* child, std::optional<double> fixedScale, QWidget* parent)
    : QGraphicsView(parent), child_(child), fixedScale_(fixedScale) {
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet("background: transparent;");
    proxy_ = scene()->addWidget(child);
    if (!fixedScale_) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSizeF ScaledHostView::fitting() const {
    // The fitting size respects the child's own size constraints.
    QSize s = child_ ? child_->sizeHint().expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize())
                     : QSize(1, 1);
    return QSizeF(std::max(1, s.width()), std::max(1, s.height()));
}

QSize ScaledHostView::sizeHint() const {
    QSizeF s = fitting();
    double k = fixedScale_.value_or(1.0);
    return QSize(int(std::ceil(s.width() * k)), int(std::ceil(s.height() * k)));
}

void ScaledHostView::applySize(const QSize& size) {
    const QSizeF s = fitting();
    double k = fixedScale_
                   ? *fixedScale_
                   : std::clamp(std::min(size.width() / s.width(), size.height() / s.height()), 1.0, 3.0);
    scale_ = k;
    bounds_ = QSizeF(size.width() / k, size.height() / k);
    // std::round rounds halves away from zero.
    const double x = std::round((bounds_.width() - s.width()) / 2);
    const double y = std::round((bounds_.height() - s.height()) / 2);
    childFrame_ = QRectF(x, y, s.width(), s.height());
    if (proxy_) proxy_->setGeometry(childFrame_);
    scene()->setSceneRect(QRectF(QPointF(0, 0), bounds_));
    setTransform(QTransform::fromScale(k, k));
}

void ScaledHostView::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    applySize(e->size());
}

} // namespace tovrika
