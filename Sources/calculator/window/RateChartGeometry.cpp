#include "calculator/window/RateChartGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace tovrika {

QString RateChartGeometry::trim(double v) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    QString s = QString::fromLatin1(buf);
    while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

namespace {

using G = RateChartGeometry;

// The plot's frame: the chart's size, its value range and its time span, and the mapping of a
// date and a value to a point.
struct Frame {
    double W = 0, H = 0, plotW = 0, plotH = 0;
    double lo = 0, hi = 0;
    QDateTime t0;
    double span = 1; // seconds

    double x(const QDateTime& t) const { return G::left + (t0.msecsTo(t) / 1000.0) / span * plotW; }
    double y(double v) const { return G::top + (hi - v) / (hi - lo) * plotH; }
};

// The series' range with a margin, so the line never touches the frame; a flat series gets one.
std::pair<double, double> valueRange(const std::vector<RatePoint>& series) {
    auto [minIt, maxIt] = std::minmax_element(series.begin(), series.end(),
                                              [](const auto& a, const auto& b) { return a.value < b.value; });
    double lo = minIt->value, hi = maxIt->value;
    if (!(hi > lo)) {
        lo -= 0.5;
        hi += 0.5;
    }
    const double m = (hi - lo) * 0.06;
    return {lo - m, hi + m};
}

void addAxes(G::Plan& plan, const std::vector<RatePoint>& series, const Frame& f) {
    for (int j = 0; j <= 4; ++j) {
        const double v = f.lo + j * (f.hi - f.lo) * 0.25;
        plan.grid.push_back(QLineF(G::left, f.y(v), f.W - G::right, f.y(v)));
        plan.valueLabels.push_back(G::Text{G::trim(v), {4, f.y(v) - 6}});
    }
    for (std::size_t i : {std::size_t(0), series.size() / 2, series.size() - 1}) {
        const double lx = std::clamp(f.x(series[i].date) - 14, 2.0, std::max(2.0, f.W - 32));
        plan.dateLabels.push_back(
            G::Text{QLocale::c().toString(series[i].date.date(), QStringLiteral("dd.MM")), {lx, f.H - 13}});
    }
}

void addSeries(G::Plan& plan, const std::vector<RatePoint>& series, const Frame& f) {
    for (const RatePoint& p : series)
        plan.line << QPointF(f.x(p.date), f.y(p.value));
    plan.area = plan.line;
    const double baseline = G::top + f.plotH;
    plan.area << QPointF(f.x(series.back().date), baseline) << QPointF(f.x(series.front().date), baseline);
}

// The caption with the last rate and the change over the series.
void addCaption(G::Plan& plan, const std::vector<RatePoint>& series, const QString& caption) {
    if (caption.isEmpty()) return;
    const double first = series.front().value, last = series.back().value;
    const double change = first == 0 ? 0 : (last - first) / first * 100;
    plan.rising = change >= 0;
    const QString text = caption + QStringLiteral("   ") + G::trim(last) + QStringLiteral("   ") +
                         (change >= 0 ? QStringLiteral("+") : QString()) + G::trim(change) +
                         QStringLiteral("%");
    plan.caption = G::Text{text, {G::left, 1}};
}

// The marker, dot and tooltip of the point nearest in time to the pointer.
void addReadout(G::Plan& plan, const std::vector<RatePoint>& series, double hoverX, const Frame& f,
                const G::Measure& measure) {
    if (hoverX < G::left || hoverX > f.W - G::right) return;
    const double target = (hoverX - G::left) / f.plotW * f.span; // seconds after t0
    std::size_t best = 0;
    double bestDistance = INFINITY;
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double d = std::abs(f.t0.msecsTo(series[i].date) / 1000.0 - target);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const RatePoint& p = series[best];
    const double px = f.x(p.date);
    G::Readout r;
    r.line = QLineF(px, G::top, px, G::top + f.plotH);
    r.centre = QPointF(px, f.y(p.value));
    const QString text = QLocale::c().toString(p.date.date(), QStringLiteral("dd.MM.yyyy")) +
                         QStringLiteral("   ") + G::trim(p.value);
    const QSizeF s = measure(text, G::Font::tooltip);
    const double tx = std::min(f.W - s.width() - 14, std::max(G::left, px + 8));
    r.box = QRectF(tx - 4, 18, s.width() + 8, s.height() + 4);
    r.text = G::Text{text, {tx, 20}};
    plan.readout = r;
}

} // namespace

RateChartGeometry::Plan RateChartGeometry::plan(const std::vector<RatePoint>& series, const QString& caption,
                                                const std::optional<QString>& placeholder,
                                                std::optional<double> hoverX, const QSizeF& size,
                                                const Measure& measure) {
    Plan plan;
    Frame f;
    f.W = size.width();
    f.H = size.height();
    // A series too short to draw shows its placeholder, so one point is not an empty chart.
    if (placeholder && series.size() < 2) {
        const QSizeF s = measure(*placeholder, Font::placeholder);
        plan.placeholder = Text{*placeholder, {(f.W - s.width()) * 0.5, (f.H - s.height()) * 0.5}};
        return plan;
    }
    if (series.size() < 2 || f.W <= 40 || f.H <= 40) return plan;
    f.plotW = f.W - left - right;
    f.plotH = f.H - top - bottom;
    if (f.plotW <= 10 || f.plotH <= 10) return plan;
    plan.chart = true;
    plan.plot = QRectF(left, top, f.plotW, f.plotH);
    std::tie(f.lo, f.hi) = valueRange(series);
    plan.lo = f.lo;
    plan.hi = f.hi;
    f.t0 = series.front().date;
    f.span = std::max(1.0, f.t0.msecsTo(series.back().date) / 1000.0);

    addAxes(plan, series, f);
    addSeries(plan, series, f);
    addCaption(plan, series, caption);
    if (hoverX) addReadout(plan, series, *hoverX, f, measure);
    return plan;
}

} // namespace tovrika
