#pragma once
// A row of equally wide segments (one selected or none). A click selects a segment and sends the
// action; dragging a segment onto another segment of either row swaps the two modes.
#include "calculator/window/ModeRows.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace tovrika {

class DraggableSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit DraggableSegmentedControl(QWidget* parent = nullptr);

    // The window the rows belong to; while it lives, a segment dragged to a point of it (window
    // coordinates) finds its slot by `slotAt` and is swapped there by `swap`.
    QPointer<QObject> owner;
    std::function<std::optional<ModeSlot>(const QPointF& windowPoint)> slotAt;
    std::function<void(ModeSlot from, ModeSlot to)> swap;
    int row = 0;
    double dragThreshold = 6;
    std::function<void(DraggableSegmentedControl*)> action;

    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return labels_; }
    int segmentCount() const { return int(labels_.size()); }
    void setLabel(int index, const QString& label);
    int selectedSegment() const { return selected_; } // -1 when none
    void setSelectedSegment(int index);

    std::optional<int> segmentIndex(const QPointF& localPoint) const;
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    QStringList labels_;
    int selected_ = -1;
    std::optional<int> pressed_;
    QPointF pressWindowPos_;
    bool dragging_ = false;
    bool tracking_ = false;
};

} // namespace tovrika
