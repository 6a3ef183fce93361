#pragma once
// Typesets an expression tree as boxes with a width, an ascent and a descent, each able to draw
// itself at a baseline point. Lengths are in points (one point is one unit of the painter the
// box is drawn into); inside the layout y grows upward from the baseline. Drawing goes through a
// MathCanvas, so tests can record what a formula draws and where.
#include "calculator/expression/GreekLetters.h"
#include "calculator/expression/LatexWriter.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QPainter;
class QPaintDevice;

namespace tovrika {

// One line of shaped text, ready to draw.
struct MathTextRun {
    QString text;
    QFont font;
    double ascent = 0;
    std::vector<QGlyphRun> glyphs; // positioned from the line's top-left corner
};

// Where boxes draw. Every coordinate is y-up: a larger y is higher on the page.
class MathCanvas {
public:
    virtual ~MathCanvas() = default;
    virtual void drawText(const MathTextRun& run, QPointF baseline, const QColor& color) = 0;
    // rect.y() is the lower edge.
    virtual void fillRect(const QRectF& rect, const QColor& color) = 0;
    virtual void strokePolyline(const QPolygonF& points, double width, const QColor& color) = 0;
};

// Draws into a painter whose origin sits at `origin` (the painter's own, y-down coordinates).
class PainterMathCanvas : public MathCanvas {
public:
    PainterMathCanvas(QPainter& painter, QPointF origin) : painter_(painter), origin_(origin) {}
    void drawText(const MathTextRun& run, QPointF baseline, const QColor& color) override;
    void fillRect(const QRectF& rect, const QColor& color) override;
    void strokePolyline(const QPolygonF& points, double width, const QColor& color) override;

private:
    QPointF map(QPointF p) const { return {origin_.x() + p.x(), origin_.y() - p.y()}; }
    QPainter& painter_;
    QPointF origin_;
};

class MathRenderer {
public:
    MathRenderer() = delete;

    struct Box {
        double width = 0;
        double ascent = 0;
        double descent = 0;
        // Draws the box with the left end of its baseline at the point.
        std::function<void(MathCanvas&, QPointF)> draw;
        double height() const { return ascent + descent; }
    };

    struct Laid {
        Box box;
        int prec = 10;
    };

    struct Style {
        double size = 14;
        QColor color = Qt::black;
        QFont font(bool italic) const;
        // Half the x-height of the upright font: fractions and grown glyphs centre on it.
        double axis() const;
        Style scaled(double newSize) const { return {newSize, color}; }
    };

    // The one family every glyph is set in.
    static QString fontFamily();
    // The font's typographic ascent and descent (its OS/2 table) per point of size; the
    // line metrics when the table is missing. Text boxes take their height from these: the
    // line metrics of math fonts include room for tall operators and would space everything out.
    struct Extent {
        double ascent = 0;
        double descent = 0;
    };
    static Extent typographicExtent(const QFont& font);
    // The device every metric is taken on: 72 dots per inch, so a font's pixel size is its size in points.
    static QPaintDevice& metricsDevice();

    static Laid layout(const LatexWriter::Node& node, const Style& style);

    static Box text(const QString& text, const QFont& font, const QColor& color);
    static Box upright(const QString& text, const Style& style);
    static Box identifier(const QString& name, const Style& style);
    static Box row(const std::vector<Box>& boxes, double spacing);
    static Box space(double width);
    static Box empty();
    static Box shifted(const Box& box, double dy);
    static Box fraction(const Box& numerator, const Box& denominator, const Style& style);
    static Box superscript(const Box& base, const Box& exponent, const Style& style);
    static Box radical(const Box& radicand, const std::optional<Box>& degree, const Style& style);
    static Box delimiter(const QString& glyph, double height, const Style& style);
    static Box paren(const LatexWriter::Node& node, const Style& style);
    static Box wrap(const LatexWriter::Node& node, int minimumPrecedence, const Style& style);
    // The box enclosed in parentheses grown to its height plus 0.12 s.
    static Box parenthesised(const Box& box, const Style& style);

    // The formula forms of built-in calls.
    static Box call(const QString& name, ExprArgs args, const Style& style);
    static Box bigOperator(const QString& symbol, const std::optional<Box>& lower,
                           const std::optional<Box>& upper, bool sideLimits, const Style& style);

    // The letters an identifier is set as (the LaTeX writer's table, GreekLetters.h).
    static std::span<const GreekLetter> greek();

    // For callers outside the layout: draw into a painter with the baseline's left end at a point
    // of the painter's coordinates, or render the box with a margin into an image at a scale
    // (device pixels per point). A null image when a side is empty.
    static void draw(const Box& box, QPainter& painter, QPointF baselineLeft);
    static QImage render(const Box& box, double scale, double margin = 10,
                         const QColor& background = Qt::transparent);
};

} // namespace tovrika
