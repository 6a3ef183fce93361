#pragma once
// Where the rate chart puts everything, worked out without painting: the view only draws the
// plan. Text sizes come from the caller, which knows the fonts.
#include "calculator/window/RateHistory.h"

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace tovrika {

struct RateChartGeometry {
    RateChartGeometry() = delete;

    // The fonts the chart writes in.
    enum class Font { placeholder, label, caption, tooltip };
    using Measure = std::function<QSizeF(const QString& text, Font font)>;

    struct Text {
        QString text;
        QPointF topLeft;
    };
    struct Readout {
        QLineF line;    // the vertical marker
        QPointF centre; // of the dot
        QRectF box;     // tooltip background
        Text text;
    };
    struct Plan {
        std::optional<Text> placeholder;
        bool chart = false; // false: background (and maybe the placeholder) only
        QRectF plot;
        double lo = 0, hi = 0;
        std::vector<QLineF> grid;
        std::vector<Text> valueLabels;
        std::vector<Text> dateLabels;
        QPolygonF line;
        QPolygonF area;
        std::optional<Text> caption;
        bool rising = true; // caption colour: green when the change is not negative
        std::optional<Readout> readout;
    };

    static constexpr double left = 52, right = 8, top = 16, bottom = 18;

    static Plan plan(const std::vector<RatePoint>& series, const QString& caption,
                     const std::optional<QString>& placeholder, std::optional<double> hoverX,
                     const QSizeF& size, const Measure& measure);

    // "%.4f" without trailing fraction zeros and point.
    static QString trim(double v);
};

} // namespace tovrika
