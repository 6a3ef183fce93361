#pragma once
#include <QGraphicsView>
#include <QPointer>
#include <optional>

class QGraphicsProxyWidget;

namespace tovrika {

// Shows one child at its own fitting size, magnified (1...3, or a fixed scale) to fill the host.
class ScaledHostView : public QGraphicsView {
public:
    explicit ScaledHostView(QWidget* child, std::optional<double> fixedScale = std::nullopt,
                            QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QWidget* child() const { return child_; }
    double scale() const { return scale_; }
    // The child's frame in the scaled coordinate space (origin at the host's top left).
    QRectF childFrame() const { return childFrame_; }
    // The size the host's content is laid out in: the host size divided by the scale.
    QSizeF boundsSize() const { return bounds_; }
    void applySize(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSizeF fitting() const;
    QPointer<QWidget> child_;
    QGraphicsProxyWidget* proxy_ = nullptr;
    std::optional<double> fixedScale_;
    double scale_ = 1;
    QSizeF bounds_;
    QRectF childFrame_;
};

} // namespace tovrika
