#pragma once
// The rate chart: a line of (date, value) points with a value grid, date labels, a caption with the
// last value and its change, a read-out of the point under the pointer, or a placeholder text.
#include "calculator/window/RateHistory.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace tovrika {

class RateChartView : public QWidget {
    Q_OBJECT
public:
    explicit RateChartView(QWidget* parent = nullptr);

    // Set by the window, which then asks for a repaint.
    std::vector<RatePoint> series;
    QString caption;
    std::optional<QString> placeholder;
    std::optional<double> hoverX;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace tovrika
