#include "calculator/graph/PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

QString PlotGeometry::trimNum(double v) {
    if (std::isfinite(v) && std::round(v) == v && std::fabs(v) < 1000000) {
        const long long whole = std::llround(v);
        return QString::number(whole == 0 ? 0LL : whole);
    }
    return QString::asprintf("%g", v);
}

double PlotGeometry::niceStep(double raw) {
    if (!std::isfinite(raw) || !(raw > 0)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / p;
    const double factor = m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10;
    return p * factor;
}

std::optional<PlotGeometry::Range> PlotGeometry::yRange(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    const size_t c = v.size();
    double lo = v[size_t(std::floor(0.02 * double(c)))];
    double hi = v[std::min(c - 1, size_t(std::floor(0.98 * double(c))))];
    if (!(hi > lo)) {
        // A constant: one unit either side, or more where one unit is below the value's precision
        // (from 2^53 on, lo - 1 is lo again and the height would be zero).
        const double d = std::max(1.0, std::fabs(lo) * 1e-12);
        lo -= d;
        hi += d;
    }
    if (lo > 0 && lo < hi - lo) lo = 0;
    if (hi < 0 && -hi < hi - lo) hi = 0;
    const double margin = 0.08 * (hi - lo);
    Range r{lo - margin, hi + margin};
    const double height = r.hi - r.lo;
    if (!std::isfinite(height) || !(height > 0)) return std::nullopt;
    return r;
}

std::vector<double> PlotGeometry::gridValues(double from, double to, double step) {
    std::vector<double> values;
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step) || !(step > 0)) return values;
    const double first = std::ceil(from / step) * step;
    // Each value from its index, so a step below the precision of the bounds still ends.
    for (int k = 0;; ++k) {
        const double v = first + k * step;
        if (!(v <= to)) break;
        if (k >= kMaxGridLines) return {};
        values.push_back(v);
    }
    return values;
}

PlotGeometry::Plan PlotGeometry::plan(const Function& fn, double xmin, double xmax, QSizeF size) {
    Plan plan;
    const double W = size.width();
    const double H = size.height();
    const double span = xmax - xmin;
    if (!fn || !(W > 2) || !(H > 2) || !(xmax > xmin) || !std::isfinite(xmin) || !std::isfinite(xmax) ||
        !std::isfinite(span))
        return plan;

    const int n = std::max(2, int(W));
    plan.xs.reserve(size_t(n) + 1);
    plan.ys.reserve(size_t(n) + 1);
    std::vector<double> finite;
    finite.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double x = xmin + i * span / n;
        const double y = fn(x);
        plan.xs.push_back(x);
        plan.ys.push_back(y);
        if (std::isfinite(y)) finite.push_back(y);
    }
    const auto range = yRange(std::move(finite));
    if (!range) return plan;
    plan.drawn = true;
    const double ylo = range->lo;
    const double yhi = range->hi;
    const double S = yhi - ylo;
    plan.ylo = ylo;
    plan.yhi = yhi;
    const auto px = [&](double x) { return (x - xmin) / span * W; };
    const auto py = [&](double y) { return H - (y - ylo) / S * H; };

    plan.xStep = niceStep(span * 0.125);
    plan.yStep = niceStep(S / 6);
    const std::vector<double> xv = gridValues(xmin, xmax, plan.xStep);
    const std::vector<double> yv = gridValues(ylo, yhi, plan.yStep);
    for (double v : xv)
        plan.grid.emplace_back(px(v), 0, px(v), H);
    for (double v : yv)
        plan.grid.emplace_back(0, py(v), W, py(v));

    const bool xAxis = ylo <= 0 && 0 <= yhi;
    const bool yAxis = xmin <= 0 && 0 <= xmax;
    if (xAxis) plan.axes.emplace_back(0, py(0), W, py(0));
    if (yAxis) plan.axes.emplace_back(px(0), 0, px(0), H);

    const double ly = xAxis ? std::min(H - 12, py(0) + 2) : H - 12;
    for (double v : xv)
        if (std::fabs(v) > plan.xStep / 2) plan.xLabels.push_back({trimNum(v), QPointF(px(v) + 2, ly)});
    const double lx = yAxis ? px(0) + 3 : 5;
    for (double v : yv)
        if (std::fabs(v) > plan.yStep / 2) plan.yLabels.push_back({trimNum(v), QPointF(lx, py(v) + 1)});

    // The curve breaks at undefined samples, at jumps of more than twice the visible height and
    // where it leaves the picture on one side and comes back on the other.
    const double clampLo = ylo - 0.2 * S;
    const double clampHi = yhi + 0.2 * S;
    std::optional<double> previous;
    QPolygonF piece;
    const auto flush = [&] {
        if (!piece.isEmpty()) plan.curve.push_back(piece);
        piece.clear();
    };
    for (size_t i = 0; i < plan.ys.size(); ++i) {
        const double y = plan.ys[i];
        if (!std::isfinite(y)) {
            flush();
            previous.reset();
            continue;
        }
        const bool jump = !previous || (*previous < ylo && y > yhi) || (*previous > yhi && y < ylo) ||
                          std::fabs(y - *previous) > 2 * S;
        if (jump) flush();
        piece << QPointF(px(plan.xs[i]), py(std::clamp(y, clampLo, clampHi)));
        previous = y;
    }
    flush();
    return plan;
}

std::optional<PlotGeometry::Readout> PlotGeometry::readout(const Function& fn, double xmin, double xmax,
                                                           QSizeF size, const Plan& plan, double hoverX) {
    const double W = size.width();
    if (!plan.drawn || !fn || !(hoverX >= 0) || hoverX > W) return std::nullopt;
    const double span = xmax - xmin;
    const double xv = xmin + hoverX / W * span;
    const double yv = fn(xv);
    Readout r;
    r.lineX = (xv - xmin) / span * W;
    r.text = QStringLiteral("x = ") + trimNum(xv);
    if (std::isfinite(yv)) {
        const double S = plan.yhi - plan.ylo;
        const double y = std::clamp(yv, plan.ylo, plan.yhi);
        r.dot = QPointF(r.lineX, size.height() - (y - plan.ylo) / S * size.height());
        r.text += QStringLiteral("    y = ") + trimNum(yv);
    } else {
        r.text += QStringLiteral("    y = \u2014");
    }
    return r;
}

} // namespace tovrika
