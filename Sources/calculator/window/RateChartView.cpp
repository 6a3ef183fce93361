#include "calculator/window/RateChartView.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/RateChartGeometry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tovrika {

namespace {

using Geo = RateChartGeometry;

// The platform's fixed system colours, which do not follow the skin.
QColor systemGreen(bool light) {
    return light ? QColor(52, 199, 89) : QColor(48, 209, 88);
}
QColor systemRed(bool light) {
    return light ? QColor(255, 59, 48) : QColor(255, 69, 58);
}
QColor systemYellow(bool light) {
    return light ? QColor(255, 204, 0) : QColor(255, 214, 10);
}

QFont fontFor(Geo::Font f) {
    switch (f) {
    case Geo::Font::placeholder:
        return calcFont(12);
    case Geo::Font::label:
        return calcFont(9);
    case Geo::Font::caption:
    case Geo::Font::tooltip:
        return calcFont(11, QFont::DemiBold);
    }
    return calcFont(12);
}

void drawText(QPainter& p, const Geo::Text& t, Geo::Font f) {
    const QFont font = fontFor(f);
    p.setFont(font);
    const QFontMetricsF m(font);
    p.drawText(QPointF(t.topLeft.x(), t.topLeft.y() + m.ascent()), t.text);
}

} // namespace

RateChartView::RateChartView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setObjectName(QStringLiteral("rateChart"));
}

void RateChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(this));
    p.fillRect(rect(), CalcSkin::chartBackground().resolved(light));

    const auto measure = [](const QString& text, Geo::Font f) {
        const QFontMetricsF m(fontFor(f));
        return QSizeF(m.horizontalAdvance(text), m.height());
    };
    const Geo::Plan plan = Geo::plan(series, caption, placeholder, hoverX, QSizeF(size()), measure);
    if (plan.placeholder) {
        p.setPen(CalcSkin::chartPlaceholder().resolved(light));
        drawText(p, *plan.placeholder, Geo::Font::placeholder);
        return;
    }
    if (!plan.chart) return;

    p.setPen(QPen(CalcSkin::chartGrid().resolved(light), 1));
    for (const QLineF& l : plan.grid)
        p.drawLine(l);
    p.setPen(CalcSkin::chartLabel().resolved(light));
    for (const Geo::Text& t : plan.valueLabels)
        drawText(p, t, Geo::Font::label);
    for (const Geo::Text& t : plan.dateLabels)
        drawText(p, t, Geo::Font::label);

    p.save();
    p.setClipRect(plan.plot);
    QPainterPath area;
    area.addPolygon(plan.area);
    area.closeSubpath();
    area.setFillRule(Qt::WindingFill);
    QColor fill = systemGreen(light);
    fill.setAlphaF(0.12f);
    p.fillPath(area, fill);
    p.setPen(QPen(systemGreen(light), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(plan.line);
    p.restore();

    if (plan.caption) {
        p.setPen(plan.rising ? systemGreen(light) : systemRed(light));
        drawText(p, *plan.caption, Geo::Font::caption);
    }
    if (plan.readout) {
        QColor marker = systemYellow(light);
        marker.setAlphaF(0.5f);
        p.setPen(QPen(marker, 1));
        p.drawLine(plan.readout->line);
        p.setPen(Qt::NoPen);
        p.setBrush(systemYellow(light));
        p.drawEllipse(plan.readout->centre, 3.5, 3.5);
        p.fillRect(plan.readout->box, CalcSkin::chartTooltipBackground().resolved(light));
        p.setPen(CalcSkin::chartTooltipText());
        drawText(p, plan.readout->text, Geo::Font::tooltip);
    }
}

void RateChartView::mouseMoveEvent(QMouseEvent* event) {
    hoverX = event->position().x();
    update();
}

void RateChartView::leaveEvent(QEvent*) {
    hoverX.reset();
    update();
}

} // namespace tovrika
