#pragma once
// What a function plot draws, computed without a window: the y range from the samples, the grid
// at rounded steps, the axes, the labels, the curve broken at poles and gaps, and the read-out
// under the pointer. Coordinates are the view's (origin top-left, y down).
#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tovrika {

class PlotGeometry {
public:
    PlotGeometry() = delete;
    using Function = std::function<double(double)>;

    // More lines than this in one direction means the step no longer resolves the range; that
    // direction then gets no grid.
    static constexpr int kMaxGridLines = 100;

    // A whole value below a million as an integer, anything else as "%g".
    static QString trimNum(double value);
    // 1, 2, 5 or 10 times a power of ten, from a raw step; 1 for anything not finite and positive.
    static double niceStep(double raw);

    struct Range {
        double lo = 0;
        double hi = 0;
    };
    // From the finite samples: the 2nd to 98th percentile, zero pulled in when near, 8 % margins.
    // Nothing when there are no samples or the range has no finite, positive height.
    static std::optional<Range> yRange(std::vector<double> finiteSamples);
    // Multiples of the step from the first at or above `from` up to `to`; empty when there would
    // be more than kMaxGridLines of them or an input is not finite.
    static std::vector<double> gridValues(double from, double to, double step);

    struct Label {
        QString text;
        QPointF topLeft;
    };
    struct Plan {
        bool drawn = false; // false: the background only
        double ylo = 0;
        double yhi = 0;
        double xStep = 0;
        double yStep = 0;
        std::vector<double> xs; // sample points
        std::vector<double> ys; // values in sample order
        std::vector<QLineF> grid;
        std::vector<QLineF> axes;
        std::vector<Label> xLabels;
        std::vector<Label> yLabels;
        std::vector<QPolygonF> curve; // one polyline per unbroken piece
    };
    static Plan plan(const Function& fn, double xmin, double xmax, QSizeF size);

    struct Readout {
        QString text;
        double lineX = 0;
        std::optional<QPointF> dot;
    };
    // The pointer's read-out for a drawn plan; nothing outside the view or for a background-only plan.
    static std::optional<Readout> readout(const Function& fn, double xmin, double xmax, QSizeF size,
                                          const Plan& plan, double hoverX);
};

} // namespace tovrika
