#include "ui/RoundedShape.h"

#include <QEvent>
#include <QPainterPath>
#include <QWidget>

namespace tovrika {

namespace {

class ShapeKeeper : public QObject {
public:
    ShapeKeeper(QWidget* window, double radius) : QObject(window), window_(window), radius_(radius) {
        setObjectName(QStringLiteral("tovrikaRoundedShape"));
        window->installEventFilter(this);
    }
    void setRadius(double radius) {
        radius_ = radius;
        apply();
    }
    void apply() {
        if (!window_->size().isEmpty()) window_->setMask(roundedRegion(window_->size(), radius_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) apply();
        return false;
    }

private:
    QWidget* window_;
    double radius_;
};

} // namespace

QRegion roundedRegion(const QSize& size, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

void keepRoundedShape(QWidget* window, double radius) {
    if (!window) return;
    // Only this file names its keepers so; a second call changes the radius of the first.
    QObject* found =
        window->findChild<QObject*>(QStringLiteral("tovrikaRoundedShape"), Qt::FindDirectChildrenOnly);
    auto* keeper = found ? static_cast<ShapeKeeper*>(found) : new ShapeKeeper(window, radius);
    keeper->setRadius(radius);
}

} // namespace tovrika
