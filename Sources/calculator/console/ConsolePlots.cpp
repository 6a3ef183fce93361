#include "calculator/console/ConsolePlots.h"
#include "calculator/engine/NumberText.h"

#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/graph/GraphInput.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tovrika::consoleplots {

namespace {

constexpr double kSqrtTwoPi = 2.5066282746310002;

QString trimBlanks(const QString& text) {
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t'))
        ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t'))
        --b;
    return text.mid(a, b - a);
}

QFont digitFont(double size) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Image units are points; the label sizes are given in them too.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Normal);
    return f;
}

// A canvas with the origin at the bottom-left, as the layout arithmetic is written.
class Canvas {
public:
    Canvas(QSize size, qreal dpr, const QColor& background)
        : image(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
                QImage::Format_ARGB32_Premultiplied),
          h(size.height()) {
        image.setDevicePixelRatio(dpr);
        image.fill(background);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    ~Canvas() {
        if (painter.isActive()) painter.end();
    }
    QRectF rect(double x, double y, double w, double height) const {
        return QRectF(x, h - y - height, w, height);
    }
    QPointF point(double x, double y) const { return QPointF(x, h - y); }
    // Text drawn from the lower-left corner of its line box.
    void text(const QString& s, double x, double y, const QFont& font, const QColor& color) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetricsF m(font, &image);
        painter.drawText(QPointF(x, h - y - m.descent()), s);
    }
    void frame(const PlotFrame& f, const QColor& color) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect(f.left, f.bottom, f.width, f.height));
    }
    QImage finish() {
        painter.end();
        return image;
    }

    QImage image;
    QPainter painter;
    double h;
};

PlotFrame frameIn(QSize size, double bottom, double margin) {
    return {40, bottom, size.width() - 56.0, size.height() - margin};
}

} // namespace

PlotFrame surfaceFrame() {
    return frameIn(kSurfaceSize, 28, 48);
}

PlotFrame chartFrame() {
    return frameIn(kCurveSize, 26, 50);
}

QList<PlotLabel> surfaceLabels(const SurfaceGrid& grid) {
    const PlotFrame f = surfaceFrame();
    const auto fmt = &formatNumber;
    return {
        {fmt(grid.x1), QPointF(f.left, 12)},
        {fmt(grid.x2), QPointF(f.left + f.width - 24, 12)},
        {fmt(grid.y1), QPointF(6, f.bottom)},
        {fmt(grid.y2), QPointF(6, f.bottom + f.height - 10)},
        {QStringLiteral("z ∈ [") + fmt(grid.zmin) + QStringLiteral("; ") + fmt(grid.zmax) + u']',
         QPointF(f.left, kSurfaceSize.height() - 18)},
    };
}

QList<PlotLabel> chartLabels(const QString& title, double first, double last, bool bars) {
    const PlotFrame f = chartFrame();
    return {
        {title, QPointF(f.left, kCurveSize.height() - 20)},
        {formatNumber(first), QPointF(f.left, 8)},
        {formatNumber(last), QPointF(f.left + f.width - (bars ? 24 : 30), 8)},
    };
}

std::optional<PlotCall> splitPlotCall(const QString& line) {
    const QString t = trimBlanks(line);
    const qsizetype open = t.indexOf(u'(');
    if (!t.endsWith(u')') || open < 0) return std::nullopt;
    PlotCall call;
    call.name = t.left(open).toLower();
    const QString inner = t.mid(open + 1, t.size() - open - 2);
    QString current;
    int depth = 0;
    for (const QChar c : inner) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c == u',' && depth == 0) {
            call.args << trimBlanks(current);
            current.clear();
        } else {
            current += c;
        }
    }
    call.args << trimBlanks(current);
    return call;
}

std::optional<double> plotNumber(const QString& arg) {
    QString t = arg;
    t.replace(u',', u'.');
    return GraphInput::parseNumber(t);
}

std::optional<Series> normalSeries(double mu, double sigma) {
    const double s = std::max(sigma, 0.0001);
    if (!std::isfinite(mu) || !std::isfinite(s)) return std::nullopt;
    const double start = mu - 4 * s;
    const double end = mu + 4 * s;
    const double step = (end - start) / 200;
    Series series;
    // With a step that rounds away against mu the condition alone would never end the loop.
    for (int i = 0; i <= 200; ++i) {
        const double x = start + i * step;
        if (!(x <= end)) break;
        const double z = (x - mu) / s;
        series.points << QPointF(x, std::exp(-0.5 * z * z) / (kSqrtTwoPi * s));
    }
    if (series.points.size() < 2 || !(series.points.last().x() > series.points.first().x()))
        return std::nullopt;
    series.title =
        QStringLiteral("N(μ = ") + formatNumber(mu) + QStringLiteral(", σ = ") + formatNumber(s) + u')';
    return series;
}

Series binomialSeries(double n, double p) {
    const auto count = qint64(std::floor(n));
    const double logP = std::log(p);
    const double logQ = std::log1p(-p);
    const double logTop = std::lgamma(n + 1);
    Series series;
    for (qint64 k = 0; k <= count; ++k) {
        // p^0 and (1-p)^0 are 1 even where the logarithm is -inf.
        const double powers =
            (k == 0 ? 0 : double(k) * logP) + (n - double(k) == 0 ? 0 : (n - double(k)) * logQ);
        const double h =
            std::exp(logTop - std::lgamma(double(k) + 1) - std::lgamma(n - double(k) + 1) + powers);
        series.points << QPointF(double(k), h);
    }
    series.title = QStringLiteral("Bin(n = ") + QString::number(count) + QStringLiteral(", p = ") +
                   formatNumber(p) + u')';
    return series;
}

Series poissonSeries(double lambda) {
    const auto last = int(std::floor(std::min(lambda + 5 * std::sqrt(lambda) + 5, double(kMaxPoissonK))));
    const double logLambda = std::log(lambda);
    Series series;
    for (int k = 0; k <= last; ++k)
        series.points << QPointF(k, std::exp(k * logLambda - lambda - std::lgamma(k + 1.0)));
    series.title = QStringLiteral("Pois(λ = ") + formatNumber(lambda) + u')';
    return series;
}

std::optional<SurfaceGrid> sampleSurface(ScriptEvaluator& evaluator, const QString& expression, double x1,
                                         double x2, double y1, double y2) {
    SurfaceGrid grid{x1, x2, y1, y2, 0, 0, {}};
    grid.cells.reserve(size_t(kSurfaceRows * kSurfaceColumns));
    bool any = false;
    for (int r = 0; r < kSurfaceRows; ++r) {
        const double y = y1 + r * (y2 - y1) / (kSurfaceRows - 1);
        for (int c = 0; c < kSurfaceColumns; ++c) {
            const double x = x1 + c * (x2 - x1) / (kSurfaceColumns - 1);
            const std::optional<double> z = evaluator.value(expression, x, y);
            grid.cells.push_back(z);
            if (!z) continue;
            if (!any || *z < grid.zmin) grid.zmin = *z;
            if (!any || *z > grid.zmax) grid.zmax = *z;
            any = true;
        }
    }
    if (!any || !(grid.zmax > grid.zmin)) return std::nullopt;
    return grid;
}

std::optional<QImage> surfaceImage(const SurfaceGrid& grid, const PlotColors& colors,
                                   qreal devicePixelRatio) {
    if (grid.cells.size() != size_t(kSurfaceRows * kSurfaceColumns) || !(grid.zmax > grid.zmin))
        return std::nullopt;
    Canvas canvas(kSurfaceSize, devicePixelRatio, colors.background);
    const PlotFrame f = surfaceFrame();
    const double w = f.width / kSurfaceColumns;
    const double h = f.height / kSurfaceRows;
    canvas.painter.setPen(Qt::NoPen);
    // Cells overlap by half a point so that no seams show; antialiasing would bring them back.
    canvas.painter.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < kSurfaceRows; ++r) {
        for (int c = 0; c < kSurfaceColumns; ++c) {
            const std::optional<double>& z = grid.at(r, c);
            if (!z) continue;
            const double t = (*z - grid.zmin) / (grid.zmax - grid.zmin);
            canvas.painter.setBrush(
                QColor::fromHsvF(float(0.66 - 0.66 * t), 0.85f, float(0.55 + 0.4 * t), 1.0f));
            canvas.painter.drawRect(canvas.rect(f.left + c * w, f.bottom + r * h, w + 0.5, h + 0.5));
        }
    }
    canvas.painter.setRenderHint(QPainter::Antialiasing, true);
    canvas.frame(f, colors.axis);
    const QFont font = digitFont(9);
    for (const PlotLabel& l : surfaceLabels(grid))
        canvas.text(l.text, l.at.x(), l.at.y(), font, colors.label);
    return canvas.finish();
}

std::optional<QImage> curveImage(const PointList& points, const QString& title, const PlotColors& colors,
                                 qreal devicePixelRatio) {
    if (points.size() < 2) return std::nullopt;
    double xmin = points.first().x();
    double xmax = xmin;
    double ymax = points.first().y();
    for (const QPointF& p : points) {
        xmin = std::min(xmin, p.x());
        xmax = std::max(xmax, p.x());
        ymax = std::max(ymax, p.y());
    }
    if (!(xmax > xmin) || !(ymax > 0) || !std::isfinite(xmax - xmin) || !std::isfinite(ymax))
        return std::nullopt;
    Canvas canvas(kCurveSize, devicePixelRatio, colors.background);
    const PlotFrame f = chartFrame();
    canvas.frame(f, colors.axis);
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF at = canvas.point(f.left + (points[i].x() - xmin) / (xmax - xmin) * f.width,
                                        f.bottom + points[i].y() / ymax * f.height);
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    canvas.painter.strokePath(path, QPen(colors.curve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QFont font = digitFont(10);
    for (const PlotLabel& l : chartLabels(title, xmin, xmax, false))
        canvas.text(l.text, l.at.x(), l.at.y(), font, colors.label);
    return canvas.finish();
}

std::optional<QImage> barsImage(const PointList& bars, const QString& title, const PlotColors& colors,
                                qreal devicePixelRatio) {
    if (bars.isEmpty()) return std::nullopt;
    double ymax = bars.first().y();
    for (const QPointF& b : bars)
        ymax = std::max(ymax, b.y());
    if (!(ymax > 0) || !std::isfinite(ymax)) return std::nullopt;
    Canvas canvas(kBarsSize, devicePixelRatio, colors.background);
    const PlotFrame f = chartFrame();
    canvas.frame(f, colors.axis);
    const double slot = f.width / double(bars.size());
    canvas.painter.setPen(Qt::NoPen);
    canvas.painter.setBrush(colors.curve);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double height = bars[i].y() / ymax * f.height;
        if (!(height > 0)) continue;
        canvas.painter.drawRect(canvas.rect(f.left + double(i) * slot + 0.15 * slot, f.bottom,
                                            std::max(0.7 * slot, 1.0), height));
    }
    const QFont font = digitFont(10);
    for (const PlotLabel& l : chartLabels(title, bars.first().x(), bars.last().x(), true))
        canvas.text(l.text, l.at.x(), l.at.y(), font, colors.label);
    return canvas.finish();
}

SpecialPlot specialPlot(const QString& line, ScriptEvaluator& evaluator, const PlotColors& colors,
                        qreal devicePixelRatio) {
    const auto call = splitPlotCall(line);
    if (!call) return {};
    const QStringList& a = call->args;
    const auto number = [&a](qsizetype i) { return i < a.size() ? plotNumber(a[i]) : std::nullopt; };
    if (call->name == u"plot3d") {
        if (a.size() < 5) return {};
        const auto x1 = number(1), x2 = number(2), y1 = number(3), y2 = number(4);
        if (!x1 || !x2 || !y1 || !y2 || !(*x2 > *x1) || !(*y2 > *y1)) return {};
        const auto grid = sampleSurface(evaluator, a[0], *x1, *x2, *y1, *y2);
        if (!grid) return {};
        return {surfaceImage(*grid, colors, devicePixelRatio), {}};
    }
    if (call->name == u"plotnorm") {
        const double mu = number(0).value_or(0);
        const double sigma = number(1).value_or(1);
        const auto series = normalSeries(mu, sigma);
        if (!series)
            return {std::nullopt,
                    QStringLiteral("⚠ ") + QCoreApplication::translate(
                                               "ConsolePlots", "plotnorm: μ and σ must be finite, and σ must "
                                                               "not be too small next to μ")};
        return {curveImage(series->points, series->title, colors, devicePixelRatio), {}};
    }
    if (call->name == u"plotbinom") {
        const auto n = number(0);
        const auto p = number(1);
        if (!n || !(*n >= 1 && *n <= kMaxBinomialN) || !p || !(*p >= 0 && *p <= 1)) return {};
        const Series series = binomialSeries(*n, *p);
        return {barsImage(series.points, series.title, colors, devicePixelRatio), {}};
    }
    if (call->name == u"plotpoisson") {
        const auto lambda = number(0);
        if (!lambda || !(*lambda > 0 && *lambda <= kMaxPoissonLambda)) return {};
        const Series series = poissonSeries(*lambda);
        return {barsImage(series.points, series.title, colors, devicePixelRatio), {}};
    }
    return {};
}

QString plotLink(const QString& formula) {
    QString out = QStringLiteral("ostplot://plot?e=");
    for (const char32_t c : formula.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
        for (const char byte : utf8)
            out += u'%' + QStringLiteral("%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace tovrika::consoleplots
