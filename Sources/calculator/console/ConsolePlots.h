#pragma once
// The console's plot images without a window: the special plot commands (plot3d, plotnorm,
// plotbinom, plotpoisson), their data, and the surface, curve and bar images drawn into QImage in
// colours the caller resolves for the appearance. The function plot of "plot(...)" is drawn by the
// graph view (ConsolePlotImages.h).
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace tovrika {

class ScriptEvaluator;

namespace consoleplots {

inline constexpr QSize kFunctionPlotSize{460, 240};
inline constexpr QSize kSurfaceSize{460, 300};
inline constexpr QSize kCurveSize{460, 240};
inline constexpr QSize kBarsSize{460, 240};
inline constexpr int kSurfaceRows = 60;
inline constexpr int kSurfaceColumns = 92;
// plotbinom takes 1 <= n <= kMaxBinomialN; plotpoisson 0 < lambda <= kMaxPoissonLambda.
inline constexpr double kMaxBinomialN = 200;
inline constexpr double kMaxPoissonLambda = 100;
inline constexpr int kMaxPoissonK = 60;

// Colours of one drawing, already resolved for the light or dark appearance.
struct PlotColors {
    QColor background;
    QColor axis;
    QColor label;
    QColor curve;
};

// (x, y) pairs; for bars (position, height).
using PointList = QList<QPointF>;

struct Series {
    PointList points;
    QString title;
};

// A special plot command split into its lower-cased name and its arguments (split at top-level
// commas, each trimmed); nothing unless the trimmed line ends with ")" and contains "(".
struct PlotCall {
    QString name;
    QStringList args;
};
std::optional<PlotCall> splitPlotCall(const QString& line);
// A whole argument as a number, after every "," became "."; nothing for anything else.
std::optional<double> plotNumber(const QString& arg);

// The normal density over mu +- 4 sigma' (sigma' = max(sigma, 0.0001)), 200 or 201 points, titled
// "N(mu = .., sigma = ..)". Nothing when the points cannot span a width: mu or sigma not finite,
// or mu so large against sigma that the step vanishes; the loop never runs past 201 points.
std::optional<Series> normalSeries(double mu, double sigma);
// Bars k = 0 .. floor(n), heights from log-gamma so that every n up to 200 stays finite.
Series binomialSeries(double n, double p);
// Bars k = 0 .. floor(min(lambda + 5 sqrt(lambda) + 5, 60)).
Series poissonSeries(double lambda);

// 60 rows (y) of 92 columns (x); an empty cell failed or was not finite.
struct SurfaceGrid {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double zmin = 0, zmax = 0;
    std::vector<std::optional<double>> cells; // row-major, row 0 at y1

    const std::optional<double>& at(int row, int column) const {
        return cells[size_t(row * kSurfaceColumns + column)];
    }
};
// Samples the expression in x and y with the interpreter (x and y are put back afterwards).
// Nothing when no cell has a value or the surface is flat.
std::optional<SurfaceGrid> sampleSurface(ScriptEvaluator& evaluator, const QString& expression, double x1,
                                         double x2, double y1, double y2);

// The images, each of its size in points times devicePixelRatio pixels; nothing when the data
// leaves nothing to draw (see the functions above).
std::optional<QImage> surfaceImage(const SurfaceGrid& grid, const PlotColors& colors,
                                   qreal devicePixelRatio = 1);
std::optional<QImage> curveImage(const PointList& points, const QString& title, const PlotColors& colors,
                                 qreal devicePixelRatio = 1);
std::optional<QImage> barsImage(const PointList& bars, const QString& title, const PlotColors& colors,
                                qreal devicePixelRatio = 1);

// What a console line gives as a special plot: an image, or none. `message` is set (a hint that
// begins with "⚠ ") only for a plotnorm whose curve cannot be drawn; every other invalid command
// gives neither.
struct SpecialPlot {
    std::optional<QImage> image;
    QString message;
};
SpecialPlot specialPlot(const QString& line, ScriptEvaluator& evaluator, const PlotColors& colors,
                        qreal devicePixelRatio = 1);

// "ostplot://plot?e=" and the formula as typed, percent-encoded as UTF-8 with only letters, marks
// and digits left as they are.
QString plotLink(const QString& formula);

// The plot rectangles (y up from the bottom edge, as the drawing's arithmetic has it); exposed for
// the tests that look at pixels.
struct PlotFrame {
    double left, bottom, width, height;
};
PlotFrame surfaceFrame();
PlotFrame chartFrame();

// The texts of an image, each drawn from the lower-left corner of its line at `at` (y up).
struct PlotLabel {
    QString text;
    QPointF at;

    bool operator==(const PlotLabel&) const = default;
};
// x1, x2, y1, y2 and "z ∈ [zmin; zmax]".
QList<PlotLabel> surfaceLabels(const SurfaceGrid& grid);
// The title, the first and the last x (curve: smallest and largest; bars: first and last bar's).
QList<PlotLabel> chartLabels(const QString& title, double first, double last, bool bars);

} // namespace consoleplots
} // namespace tovrika
