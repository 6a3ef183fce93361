#include "calculator/typeset/MathRenderer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tovrika {

using Node = LatexWriter::Node;
using Kind = LatexWriter::Node::Kind;
using Box = MathRenderer::Box;
using Style = MathRenderer::Style;

namespace {

// Metrics in points whatever screen the program runs on: 72 dots per inch.
class PointDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }
};

const QString kMinus = QStringLiteral("\u2212");

bool isOneCharacter(const QString& s) {
    return s.size() == 1 || (s.size() == 2 && s.at(0).isHighSurrogate());
}

} // namespace

// ---- canvas ----------------------------------------------------------------------------------

void PainterMathCanvas::drawText(const MathTextRun& run, QPointF baseline, const QColor& color) {
    painter_.save();
    painter_.setPen(color);
    const QPointF topLeft = map(baseline) - QPointF(0, run.ascent);
    for (const QGlyphRun& g : run.glyphs)
        painter_.drawGlyphRun(topLeft, g);
    painter_.restore();
}

void PainterMathCanvas::fillRect(const QRectF& rect, const QColor& color) {
    const QPointF topLeft = map(QPointF(rect.x(), rect.y() + rect.height()));
    painter_.fillRect(QRectF(topLeft, rect.size()), color);
}

void PainterMathCanvas::strokePolyline(const QPolygonF& points, double width, const QColor& color) {
    painter_.save();
    painter_.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_.setBrush(Qt::NoBrush);
    QPolygonF mapped;
    for (const QPointF& p : points)
        mapped << map(p);
    painter_.drawPolyline(mapped);
    painter_.restore();
}

// ---- fonts and primitives --------------------------------------------------------------------

QString MathRenderer::fontFamily() {
    // STIX (Debian's fonts-stix) has the Greek letters, the big operators, the delimiters and the
    // arrows in one family, upright and italic.
    return QStringLiteral("STIX");
}

QPaintDevice& MathRenderer::metricsDevice() {
    static PointDevice device;
    return device;
}

QFont Style::font(bool italic) const {
    QFont f(MathRenderer::fontFamily());
    f.setPointSizeF(size);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double Style::axis() const {
    return QFontMetricsF(font(false), &MathRenderer::metricsDevice()).xHeight() / 2;
}

std::span<const GreekLetter> MathRenderer::greek() {
    return greekLetters();
}

MathRenderer::Extent MathRenderer::typographicExtent(const QFont& font) {
    // A property of the face, so kept per family and style.
    static QHash<QString, Extent> known;
    const QString key = font.family() + (font.italic() ? QStringLiteral("/i") : QStringLiteral("/r"));
    if (auto it = known.find(key); it != known.end()) return *it;
    QFont unit(font);
    unit.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(unit);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    Extent e;
    if (os2.size() >= 72 && head.size() >= 20) {
        const double unitsPerEm = qFromBigEndian<quint16>(head.constData() + 18);
        const double ascender = qFromBigEndian<qint16>(os2.constData() + 68);
        const double descender = qFromBigEndian<qint16>(os2.constData() + 70);
        if (unitsPerEm > 0 && ascender > 0) e = {ascender / unitsPerEm, -descender / unitsPerEm};
    }
    if (e.ascent <= 0) {
        const QFontMetricsF m(unit);
        e = {m.ascent() / 100, m.descent() / 100};
    }
    known.insert(key, e);
    return e;
}

Box MathRenderer::text(const QString& text, const QFont& font, const QColor& color) {
    auto run = std::make_shared<MathTextRun>();
    run->text = text;
    run->font = font;
    QTextLayout layout(text, font, &metricsDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<float>::max() / 4);
    layout.endLayout();
    Box b;
    b.width = line.isValid() ? line.naturalTextWidth() : 0;
    const Extent extent = typographicExtent(font);
    b.ascent = extent.ascent * font.pointSizeF();
    b.descent = extent.descent * font.pointSizeF();
    // The glyph runs are placed from the line's top, which sits at the line ascent.
    run->ascent = line.isValid() ? line.ascent() : b.ascent;
    for (const QGlyphRun& g : layout.glyphRuns())
        run->glyphs.push_back(g);
    b.draw = [run, color](MathCanvas& canvas, QPointF at) { canvas.drawText(*run, at, color); };
    return b;
}

Box MathRenderer::upright(const QString& s, const Style& style) {
    return text(s, style.font(false), style.color);
}

Box MathRenderer::identifier(const QString& name, const Style& style) {
    const QString lower = name.toLower();
    if (const GreekLetter* g = findGreekLetter(lower))
        return text(g->letter.toString(), style.font(true), style.color);
    if (lower == u"inf" || lower == u"infinity") return upright(QStringLiteral("\u221E"), style);
    qsizetype runStart = name.size();
    while (runStart > 0 && name.at(runStart - 1).isNumber())
        --runStart;
    if (runStart > 0 && runStart < name.size()) {
        const Box digits = upright(name.mid(runStart), style.scaled(std::max(9.0, 0.72 * style.size)));
        return row({identifier(name.left(runStart), style), shifted(digits, -0.18 * style.size)}, 0);
    }
    return text(name, style.font(isOneCharacter(name)), style.color);
}

Box MathRenderer::row(const std::vector<Box>& boxes, double spacing) {
    std::vector<Box> kept;
    for (const Box& b : boxes)
        if (b.width > 0 || b.ascent + b.descent > 0) kept.push_back(b);
    if (kept.empty()) return empty();
    Box r;
    r.ascent = -std::numeric_limits<double>::infinity();
    r.descent = -std::numeric_limits<double>::infinity();
    for (const Box& b : kept) {
        r.width += b.width;
        r.ascent = std::max(r.ascent, b.ascent);
        r.descent = std::max(r.descent, b.descent);
    }
    r.width += double(kept.size() - 1) * spacing;
    r.draw = [kept = std::move(kept), spacing](MathCanvas& canvas, QPointF at) {
        double x = at.x();
        for (const Box& b : kept) {
            b.draw(canvas, QPointF(x, at.y()));
            x += b.width + spacing;
        }
    };
    return r;
}

Box MathRenderer::space(double width) {
    Box b;
    b.width = width;
    b.draw = [](MathCanvas&, QPointF) {};
    return b;
}

Box MathRenderer::empty() {
    return space(0);
}

Box MathRenderer::shifted(const Box& box, double dy) {
    Box b;
    b.width = box.width;
    b.ascent = box.ascent + dy;
    b.descent = box.descent - dy;
    b.draw = [box, dy](MathCanvas& canvas, QPointF at) { box.draw(canvas, QPointF(at.x(), at.y() + dy)); };
    return b;
}

Box MathRenderer::fraction(const Box& num, const Box& den, const Style& style) {
    const double s = style.size;
    const double t = std::max(s / 18, 1.0);
    const double g = 0.18 * s;
    const double p = 0.16 * s;
    const double axis = style.axis();
    Box b;
    b.width = std::max(num.width, den.width) + 2 * p;
    b.ascent = axis + t + g + num.height();
    b.descent = den.height() + g + t - axis;
    b.draw = [num, den, t, g, axis, w = b.width, color = style.color](MathCanvas& canvas, QPointF at) {
        canvas.fillRect(QRectF(at.x(), at.y() + axis, w, t), color);
        num.draw(canvas, QPointF(at.x() + (w - num.width) / 2, at.y() + axis + t + g + num.descent));
        den.draw(canvas, QPointF(at.x() + (w - den.width) / 2, at.y() + axis - g - den.ascent));
    };
    return b;
}

Box MathRenderer::superscript(const Box& base, const Box& exponent, const Style& style) {
    const double s = style.size;
    const double raise = std::max(0.55 * base.ascent, 0.4 * s) + std::max(0.0, exponent.descent - 0.05 * s);
    return row({base, shifted(exponent, raise)}, 0);
}

Box MathRenderer::radical(const Box& radicand, const std::optional<Box>& degree, const Style& style) {
    const double s = style.size;
    const double g = 0.14 * s;
    const double w = 0.55 * s;
    const double t = std::max(s / 16, 1.0);
    const double p = 0.16 * s;
    const double o = degree ? 0.9 * degree->width : 0;
    Box b;
    b.width = o + w + radicand.width + p;
    b.ascent = radicand.ascent + g + t;
    b.descent = radicand.descent + 0.4 * g;
    b.draw = [=, width = b.width, descent = b.descent, color = style.color](MathCanvas& canvas, QPointF at) {
        const double x = at.x();
        const double y = at.y();
        const double m = y + ((radicand.ascent + g) - descent) / 2;
        QPolygonF sign;
        sign << QPointF(x + o, m) << QPointF(x + o + 0.32 * w, y - descent + t)
             << QPointF(x + o + 0.72 * w, y + radicand.ascent + g)
             << QPointF(x + width, y + radicand.ascent + g);
        canvas.strokePolyline(sign, t, color);
        radicand.draw(canvas, QPointF(x + o + w, y));
        if (degree) degree->draw(canvas, QPointF(x, m + 0.12 * s));
    };
    return b;
}

namespace {

// A glyph set at a multiple of the size and centred on the axis of the base size.
Box centredOnAxis(const QString& glyph, double size, const Style& style) {
    const Box g = MathRenderer::upright(glyph, style.scaled(size));
    return MathRenderer::shifted(g, style.axis() - (g.ascent - g.descent) / 2);
}

} // namespace

Box MathRenderer::delimiter(const QString& glyph, double height, const Style& style) {
    const Box natural = upright(glyph, style);
    const double scale = std::max(1.0, height / std::max(1.0, natural.height()));
    return centredOnAxis(glyph, style.size * scale, style);
}

Box MathRenderer::parenthesised(const Box& box, const Style& style) {
    const double h = box.height() + 0.12 * style.size;
    return row({delimiter(QStringLiteral("("), h, style), box, delimiter(QStringLiteral(")"), h, style)}, 0);
}

Box MathRenderer::paren(const Node& node, const Style& style) {
    return parenthesised(layout(node, style).box, style);
}

Box MathRenderer::wrap(const Node& node, int minimumPrecedence, const Style& style) {
    const Laid laid = layout(node, style);
    return laid.prec >= minimumPrecedence ? laid.box : parenthesised(laid.box, style);
}

namespace {

Box matrix(ExprRows rows, const Style& style) {
    const double s = style.size;
    const double c = 0.5 * s;
    const double r = 0.35 * s;
    std::vector<std::vector<Box>> cells;
    size_t columns = 0;
    for (const auto& rowNodes : rows) {
        std::vector<Box> laid;
        for (const auto& n : rowNodes)
            laid.push_back(MathRenderer::layout(*n, style).box);
        columns = std::max(columns, laid.size());
        cells.push_back(std::move(laid));
    }
    std::vector<double> colWidth(columns, 0);
    std::vector<double> rowAscent, rowDescent;
    double bodyWidth = 0;
    double H = 0;
    for (const auto& cellRow : cells) {
        double a = 0, d = 0;
        for (size_t j = 0; j < cellRow.size(); ++j) {
            colWidth[j] = std::max(colWidth[j], cellRow[j].width);
            a = std::max(a, cellRow[j].ascent);
            d = std::max(d, cellRow[j].descent);
        }
        rowAscent.push_back(a);
        rowDescent.push_back(d);
        H += a + d;
    }
    for (double w : colWidth)
        bodyWidth += w;
    bodyWidth += double(std::max<int>(int(columns) - 1, 0)) * c;
    H += double(std::max<int>(int(cells.size()) - 1, 0)) * r;
    const double axis = style.axis();
    Box body;
    body.width = bodyWidth;
    body.ascent = H / 2 + axis;
    body.descent = H / 2 - axis;
    body.draw = [=](MathCanvas& canvas, QPointF at) {
        double top = at.y() + H / 2 + axis;
        for (size_t i = 0; i < cells.size(); ++i) {
            top -= rowAscent[i];
            double left = at.x();
            for (size_t j = 0; j < cells[i].size(); ++j) {
                cells[i][j].draw(canvas, QPointF(left + (colWidth[j] - cells[i][j].width) / 2, top));
                left += colWidth[j] + c;
            }
            top -= rowDescent[i] + r;
        }
    };
    const double h = H + 0.12 * s;
    return MathRenderer::row({MathRenderer::delimiter(QStringLiteral("("), h, style), body,
                              MathRenderer::delimiter(QStringLiteral(")"), h, style)},
                             0);
}

} // namespace

MathRenderer::Laid MathRenderer::layout(const Node& node, const Style& style) {
    const double s = style.size;
    switch (node.kind) {
    case Kind::Num:
        return {upright(node.text.toString(), style), 10};
    case Kind::Ident:
        return {identifier(node.text.toString(), style), 10};
    case Kind::Call:
        return {call(node.text.toString(), node.children, style), 10};
    case Kind::Neg:
        return {row({upright(kMinus, style), wrap(*node.children[0], 2, style)}, 0.04 * s), 1};
    case Kind::Not:
        return {row({upright(QStringLiteral("~"), style), wrap(*node.children[0], 2, style)}, 0.04 * s), 1};
    case Kind::Matrix:
        return {matrix(node.rows, style), 10};
    case Kind::Binary:
        break;
    }
    const Node& l = *node.children[0];
    const Node& r = *node.children[1];
    const QChar op = node.op;
    if (op == u'+' || op == u'=')
        return {row({wrap(l, 1, style), upright(QString(op), style), wrap(r, 1, style)}, 0.22 * s), 1};
    if (op == u'-') return {row({wrap(l, 1, style), upright(kMinus, style), wrap(r, 2, style)}, 0.22 * s), 1};
    if (op == u'*') {
        const Box left = wrap(l, 2, style);
        const Box right = wrap(r, 2, style);
        const bool longLeft = l.kind == Kind::Ident && l.text.size() > 1;
        const bool longRight = r.kind == Kind::Ident && r.text.size() >= 2;
        if (longLeft || longRight)
            return {row({left, upright(QStringLiteral("·"), style), right}, 0.18 * s), 2};
        // Digits next to digits (2 · 3, 2.5 · 10⁷) would read as one number.
        const bool numberPower = r.kind == Kind::Binary && r.op == u'^' && r.children[0]->kind == Kind::Num;
        if (r.kind == Kind::Num || (l.kind == Kind::Num && numberPower))
            return {row({left, upright(QStringLiteral("·"), style), right}, 0.12 * s), 2};
        return {row({left, space(0.08 * s), right}, 0), 2};
    }
    if (op == u'/') return {fraction(layout(l, style).box, layout(r, style).box, style), 5};
    if (op == u'^') {
        const Style script = style.scaled(std::max(9.0, 0.72 * s));
        return {superscript(wrap(l, 10, style), layout(r, script).box, style), 5};
    }
    return {row({layout(l, style).box, upright(QString(op), style), layout(r, style).box}, 0.2 * s), 1};
}

// ---- output ----------------------------------------------------------------------------------

void MathRenderer::draw(const Box& box, QPainter& painter, QPointF baselineLeft) {
    if (!box.draw) return;
    PainterMathCanvas canvas(painter, baselineLeft);
    box.draw(canvas, QPointF(0, 0));
}

QImage MathRenderer::render(const Box& box, double scale, double margin, const QColor& background) {
    const double w = std::ceil(box.width) + 2 * margin;
    const double h = std::ceil(box.height()) + 2 * margin;
    if (!(scale > 0) || !(w > 0) || !(h > 0) || box.width <= 0 || box.height() <= 0) return {};
    QImage image(QSize(int(std::ceil(w * scale)), int(std::ceil(h * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    draw(box, painter, QPointF(margin, margin + box.ascent));
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace tovrika
