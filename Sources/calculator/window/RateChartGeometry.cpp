#include "calculator/window/RateChartGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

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

RateChartGeometry::Plan RateChartGeometry::plan(const std::vector<RatePoint>& series, const QString& caption,
                                                const std::optional<QString>& placeholder,
                                                std::optional<double> hoverX, const QSizeF& size,
                                                const Measure& measure) {
    Plan plan;
    const double W = size.width();
    const double H = size.height();
    // A series too short to draw shows its placeholder, so one point is not an empty chart.
    if (placeholder && series.size() < 2) {
        const QSizeF s = measure(*placeholder, Font::placeholder);
        plan.placeholder = Text{*placeholder, {(W - s.width()) * 0.5, (H - s.height()) * 0.5}};
        return plan;
    }
    if (series.size() < 2 || W <= 40 || H <= 40) return plan;
    const double plotW = W - left - right;
    const double plotH = H - top - bottom;
    if (plotW <= 10 || plotH <= 10) return plan;
    plan.chart = true;
    plan.plot = QRectF(left, top, plotW, plotH);

    auto [minIt, maxIt] = std::minmax_element(series.begin(), series.end(),
                                              [](const auto& a, const auto& b) { return a.value < b.value; });
    double lo = minIt->value, hi = maxIt->value;
    if (!(hi > lo)) {
        lo -= 0.5;
        hi += 0.5;
    }
    const double m = (hi - lo) * 0.06;
    lo -= m;
    hi += m;
    plan.lo = lo;
    plan.hi = hi;

    const QDateTime t0 = series.front().date;
    const double span = std::max(1.0, t0.msecsTo(series.back().date) / 1000.0);
    auto x = [&](const QDateTime& t) { return left + (t0.msecsTo(t) / 1000.0) / span * plotW; };
    auto y = [&](double v) { return top + (hi - v) / (hi - lo) * plotH; };

    for (int j = 0; j <= 4; ++j) {
        const double v = lo + j * (hi - lo) * 0.25;
        plan.grid.push_back(QLineF(left, y(v), W - right, y(v)));
        plan.valueLabels.push_back(Text{trim(v), {4, y(v) - 6}});
    }
    for (std::size_t i : {std::size_t(0), series.size() / 2, series.size() - 1}) {
        const double lx = std::clamp(x(series[i].date) - 14, 2.0, std::max(2.0, W - 32));
        plan.dateLabels.push_back(
            Text{QLocale::c().toString(series[i].date.date(), QStringLiteral("dd.MM")), {lx, H - 13}});
    }
    for (const RatePoint& p : series)
        plan.line << QPointF(x(p.date), y(p.value));
    plan.area = plan.line;
    plan.area << QPointF(x(series.back().date), top + plotH) << QPointF(x(series.front().date), top + plotH);

    if (!caption.isEmpty()) {
        const double first = series.front().value, last = series.back().value;
        const double change = first == 0 ? 0 : (last - first) / first * 100;
        plan.rising = change >= 0;
        const QString text = caption + QStringLiteral("   ") + trim(last) + QStringLiteral("   ") +
                             (change >= 0 ? QStringLiteral("+") : QString()) + trim(change) +
                             QStringLiteral("%");
        plan.caption = Text{text, {left, 1}};
    }

    if (hoverX && *hoverX >= left && *hoverX <= W - right) {
        const double target = (*hoverX - left) / plotW * span; // seconds after t0
        std::size_t best = 0;
        double bestDistance = INFINITY;
        for (std::size_t i = 0; i < series.size(); ++i) {
            const double d = std::abs(t0.msecsTo(series[i].date) / 1000.0 - target);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        const RatePoint& p = series[best];
        const double px = x(p.date);
        Readout r;
        r.line = QLineF(px, top, px, top + plotH);
        r.centre = QPointF(px, y(p.value));
        const QString text = QLocale::c().toString(p.date.date(), QStringLiteral("dd.MM.yyyy")) +
                             QStringLiteral("   ") + trim(p.value);
        const QSizeF s = measure(text, Font::tooltip);
        const double tx = std::min(W - s.width() - 14, std::max(left, px + 8));
        r.box = QRectF(tx - 4, 18, s.width() + 8, s.height() + 4);
        r.text = Text{text, {tx, 20}};
        plan.readout = r;
    }
    return plan;
}

} // namespace tovrika
