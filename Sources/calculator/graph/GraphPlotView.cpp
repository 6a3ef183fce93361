#include "calculator/graph/GraphPlotView.h"
#include "calculator/window/CalculatorTheme.h"
#include "platform/Defaults.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tovrika {

namespace {

QColor systemYellow(bool light) {
    return light ? QColor(255, 204, 0) : QColor(255, 214, 10);
}

QFont digitFont(double points, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

void drawTextAt(QPainter& p, const QString& text, QPointF topLeft) {
    const QFontMetricsF m(p.font(), p.device());
    p.drawText(QPointF(topLeft.x(), topLeft.y() + m.ascent()), text);
}

} // namespace

GraphPlotView::GraphPlotView(const platform::Defaults* defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    setMouseTracking(true);
    setObjectName(QStringLiteral("graphPlot"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor GraphPlotView::curveColorAt(int theme, bool light) {
    // The platform's system green, blue, purple, orange and red.
    static const QColor lightColors[] = {QColor(52, 199, 89), QColor(0, 122, 255), QColor(175, 82, 222),
                                         QColor(255, 149, 0), QColor(255, 59, 48)};
    static const QColor darkColors[] = {QColor(48, 209, 88), QColor(10, 132, 255), QColor(191, 90, 242),
                                        QColor(255, 159, 10), QColor(255, 69, 58)};
    const int i = std::clamp(theme, 0, 4);
    return light ? lightColors[i] : darkColors[i];
}

QColor GraphPlotView::curveColor(const platform::Defaults* defaults, bool light) {
    int theme = 0;
    if (defaults) {
        const QVariant v = defaults->value(defaults->applicationDomain(), QStringLiteral("calcGraphTheme"));
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok) theme = int(std::clamp<qlonglong>(n, -1, 5));
    }
    return curveColorAt(theme, light);
}

void GraphPlotView::paint(QPainter& p, QSizeF size, const PlotGeometry::Function& fn, double xmin,
                          double xmax, std::optional<double> hoverX, bool light,
                          const platform::Defaults* defaults) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), size), CalcSkin::chartBackground().resolved(light));
    const PlotGeometry::Plan plan = PlotGeometry::plan(fn, xmin, xmax, size);
    if (!plan.drawn) {
        p.restore();
        return;
    }
    QPainterPath grid;
    for (const QLineF& l : plan.grid) {
        grid.moveTo(l.p1());
        grid.lineTo(l.p2());
    }
    p.strokePath(grid, QPen(CalcSkin::chartGrid().resolved(light), 1));
    QPainterPath axes;
    for (const QLineF& l : plan.axes) {
        axes.moveTo(l.p1());
        axes.lineTo(l.p2());
    }
    p.strokePath(axes, QPen(CalcSkin::chartAxis().resolved(light), 1.5));

    p.setFont(digitFont(9, QFont::Normal));
    p.setPen(CalcSkin::chartLabel().resolved(light));
    for (const auto* labels : {&plan.xLabels, &plan.yLabels})
        for (const PlotGeometry::Label& l : *labels)
            drawTextAt(p, l.text, l.topLeft);

    p.save();
    p.setClipRect(QRectF(QPointF(0, 0), size));
    p.setPen(QPen(curveColor(defaults, light), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (const QPolygonF& piece : plan.curve)
        p.drawPolyline(piece);
    p.restore();

    if (hoverX) {
        if (const auto r = PlotGeometry::readout(fn, xmin, xmax, size, plan, *hoverX)) {
            QColor line = systemYellow(light);
            line.setAlphaF(0.55);
            p.setPen(QPen(line, 1));
            p.drawLine(QPointF(r->lineX, 0), QPointF(r->lineX, size.height()));
            if (r->dot) {
                p.setPen(Qt::NoPen);
                p.setBrush(systemYellow(light));
                p.drawEllipse(*r->dot, 3.5, 3.5);
            }
            const QFont font = digitFont(11, QFont::DemiBold);
            p.setFont(font);
            const QFontMetricsF m(font, p.device());
            const QSizeF textSize(m.horizontalAdvance(r->text), m.height());
            p.fillRect(QRectF(8, 6, textSize.width() + 12, textSize.height() + 6),
                       CalcSkin::chartTooltipBackground().resolved(light));
            p.setPen(CalcSkin::chartTooltipText());
            drawTextAt(p, r->text, QPointF(14, 9));
        }
    }
    p.restore();
}

void GraphPlotView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(this));
    paint(p, QSizeF(size()), fn, xmin, xmax, hoverX_, light, defaults_);
}

void GraphPlotView::mouseMoveEvent(QMouseEvent* event) {
    hoverX_ = event->position().x();
    update();
}

void GraphPlotView::leaveEvent(QEvent*) {
    hoverX_.reset();
    update();
}

} // namespace tovrika
