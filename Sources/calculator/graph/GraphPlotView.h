#pragma once
// The graph of one function over an x interval: background, grid, axes, labels, the curve and,
// under the pointer, a read-out of the value. Everything is recomputed at each paint.
#include "calculator/graph/PlotGeometry.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QPainter;

namespace tovrika {

namespace platform {
class Defaults;
} // namespace platform

class GraphPlotView : public QWidget {
    Q_OBJECT
public:
    // The curve's colour follows the theme stored in `defaults`; without them it is the first.
    explicit GraphPlotView(const platform::Defaults* defaults, QWidget* parent = nullptr);

    // Set together by the owner, which then calls update().
    PlotGeometry::Function fn;
    double xmin = -10;
    double xmax = 10;

    // The five curve colours by "calcGraphTheme" (0 green, 1 blue, 2 purple, 3 orange, 4 red;
    // out-of-range values clamp), read at every use.
    static QColor curveColor(const platform::Defaults* defaults, bool light);
    static QColor curveColorAt(int theme, bool light);

    // The whole plot into a painter: the view's paint and the console's plot images.
    static void paint(QPainter& painter, QSizeF size, const PlotGeometry::Function& fn, double xmin,
                      double xmax, std::optional<double> hoverX, bool light,
                      const platform::Defaults* defaults);

    std::optional<double> hoverX() const { return hoverX_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const platform::Defaults* defaults_;
    std::optional<double> hoverX_;
};

} // namespace tovrika
