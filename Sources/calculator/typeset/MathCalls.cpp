// The textbook forms of the calculator's built-in calls; anything else is the name and its
// parenthesised argument list.
#include "calculator/typeset/MathRenderer.h"

#include "calculator/expression/FunctionTable.h"

#include <algorithm>

namespace tovrika {

using Node = LatexWriter::Node;
using NodePtr = LatexWriter::NodePtr;
using Box = MathRenderer::Box;
using Style = MathRenderer::Style;
using R = MathRenderer;

namespace {

double scriptSize(const Style& style) {
    return std::max(9.0, 0.72 * style.size);
}

// A laid-out node kept as is when it binds at least as tightly as a call, else in parentheses.
Box grouped(const Node& node, const Style& style) {
    const R::Laid laid = R::layout(node, style);
    return laid.prec >= 10 ? laid.box : R::parenthesised(laid.box, style);
}

Box commaList(ExprArgs::iterator first, ExprArgs::iterator last, const Style& style) {
    std::vector<Box> parts;
    for (auto it = first; it != last; ++it) {
        if (it != first) {
            parts.push_back(R::upright(QStringLiteral(","), style));
            parts.push_back(R::space(0.18 * style.size));
        }
        parts.push_back(R::layout(**it, style).box);
    }
    return R::parenthesised(R::row(parts, 0), style);
}

Box plainForm(const QString& name, ExprArgs args, const Style& style) {
    const Box head = name.size() == 1 ? R::identifier(name, style) : R::upright(name, style);
    if (args.empty()) return head;
    return R::row({head, commaList(args.begin(), args.end(), style)}, 0.04 * style.size);
}

Box linearSystem(ExprArgs args, int n, const Style& style) {
    const double s = style.size;
    static const QString vars[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    std::vector<Box> equations;
    double width = 0;
    double H = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<Box> parts;
        for (int j = 0; j < n; ++j) {
            if (j > 0) parts.push_back(R::upright(QStringLiteral("+"), style));
            parts.push_back(R::layout(*args[size_t(i * (n + 1) + j)], style).box);
            parts.push_back(R::identifier(vars[j], style));
        }
        parts.push_back(R::upright(QStringLiteral("="), style));
        parts.push_back(R::layout(*args[size_t(i * (n + 1) + n)], style).box);
        Box eq = R::row(parts, 0.14 * s);
        width = std::max(width, eq.width);
        H += eq.height();
        equations.push_back(std::move(eq));
    }
    const double gap = 0.4 * s;
    H += (n - 1) * gap;
    const double axis = style.axis();
    Box body;
    body.width = width;
    body.ascent = H / 2 + axis;
    body.descent = H / 2 - axis;
    body.draw = [equations, H, axis, gap](MathCanvas& canvas, QPointF at) {
        double top = at.y() + H / 2 + axis;
        for (const Box& eq : equations) {
            top -= eq.ascent;
            eq.draw(canvas, QPointF(at.x(), top));
            top -= eq.descent + gap;
        }
    };
    return R::row({R::delimiter(QStringLiteral("{"), H + 0.2 * s, style), body}, 0.2 * s);
}

Box binomialCoefficient(const Box& top, const Box& bottom, const Style& style) {
    const double s = style.size;
    Box stack;
    stack.width = std::max(top.width, bottom.width);
    stack.ascent = top.height() + 0.2 * s;
    stack.descent = bottom.height();
    stack.draw = [top, bottom, s, w = stack.width](MathCanvas& canvas, QPointF at) {
        top.draw(canvas, QPointF(at.x() + (w - top.width) / 2, at.y() + 0.2 * s + top.descent));
        bottom.draw(canvas, QPointF(at.x() + (w - bottom.width) / 2, at.y() - bottom.ascent));
    };
    const double T = stack.height() + 0.12 * s;
    return R::row(
        {R::delimiter(QStringLiteral("("), T, style), stack, R::delimiter(QStringLiteral(")"), T, style)}, 0);
}

Box limitHead(ExprArgs args, const Style& style) {
    const double s = style.size;
    const Style script = style.scaled(scriptSize(style));
    const double t = script.size;
    const Box target =
        args.size() >= 2 ? R::layout(*args[1], script).box : R::upright(QStringLiteral("0"), script);
    const Box approach = R::row({R::identifier(QStringLiteral("x"), script), R::space(0.12 * t),
                                 R::upright(QStringLiteral("\u2192"), script), R::space(0.12 * t), target},
                                0);
    const Box lim = R::upright(QStringLiteral("lim"), style);
    Box L;
    L.width = std::max(lim.width, approach.width);
    L.ascent = lim.ascent;
    L.descent = lim.descent + 0.1 * s + approach.height();
    L.draw = [lim, approach, s, w = L.width](MathCanvas& canvas, QPointF at) {
        lim.draw(canvas, QPointF(at.x() + (w - lim.width) / 2, at.y()));
        approach.draw(canvas, QPointF(at.x() + (w - approach.width) / 2,
                                      at.y() - (lim.descent + 0.1 * s + approach.ascent)));
    };
    return L;
}

Box grownPair(const QString& open, const QString& close, const Box& inner, const Style& style) {
    const double h = inner.height() + 0.12 * style.size;
    return R::row({R::delimiter(open, h, style), inner, R::delimiter(close, h, style)}, 0);
}

} // namespace

Box MathRenderer::bigOperator(const QString& symbol, const std::optional<Box>& lower,
                              const std::optional<Box>& upper, bool sideLimits, const Style& style) {
    const double s = style.size;
    const double factor = symbol == u"\u222B" ? 2.0 : 1.75;
    const Box signGlyph = upright(symbol, style.scaled(factor * s));
    const Box sign = shifted(signGlyph, style.axis() - (signGlyph.ascent - signGlyph.descent) / 2);
    if (!lower && !upper) return sign;
    const Box lo = lower ? *lower : empty();
    const Box up = upper ? *upper : empty();
    if (sideLimits) {
        Box column;
        column.width = std::max(lo.width, up.width);
        column.ascent = sign.ascent;
        column.descent = sign.descent;
        column.draw = [lo, up, sign](MathCanvas& canvas, QPointF at) {
            up.draw(canvas, QPointF(at.x(), at.y() + sign.ascent - up.ascent));
            lo.draw(canvas, QPointF(at.x(), at.y() - sign.descent + lo.descent));
        };
        return row({sign, column}, 0.06 * s);
    }
    const double g = 0.12 * s;
    Box b;
    b.width = std::max({sign.width, lo.width, up.width});
    b.ascent = sign.ascent + g + up.height();
    b.descent = sign.descent + g + lo.height();
    b.draw = [sign, lo, up, g, W = b.width](MathCanvas& canvas, QPointF at) {
        sign.draw(canvas, QPointF(at.x() + (W - sign.width) / 2, at.y()));
        up.draw(canvas, QPointF(at.x() + (W - up.width) / 2, at.y() + sign.ascent + g + up.descent));
        lo.draw(canvas, QPointF(at.x() + (W - lo.width) / 2, at.y() - (sign.descent + g + lo.ascent)));
    };
    return b;
}

namespace {

using Shape = FunctionShape;

// A call's arguments laid out at the text size or the script size, and the upright texts of both.
struct CallParts {
    ExprArgs args;
    const Style& style;
    Style script;

    CallParts(ExprArgs a, const Style& s) : args(a), style(s), script(s.scaled(scriptSize(s))) {}
    size_t n() const { return args.size(); }
    double s() const { return style.size; }
    double t() const { return script.size; }
    Box a(size_t i) const { return R::layout(*args[i], style).box; }
    Box at(size_t i) const { return R::layout(*args[i], script).box; }
    Box up(const QString& text) const { return R::upright(text, style); }
    Box upT(const QString& text) const { return R::upright(text, script); }
};

Box calculusBox(const FunctionEntry& f, const CallParts& p) {
    const double s = p.s();
    const double t = p.t();
    const size_t n = p.n();
    switch (f.shape) {
    case Shape::Integral: {
        const Box op =
            n >= 3 ? R::bigOperator(QStringLiteral("\u222B"), p.at(1), p.at(2), true, p.style)
                   : R::bigOperator(QStringLiteral("\u222B"), std::nullopt, std::nullopt, true, p.style);
        return R::row({op, p.a(0), R::space(0.2 * s), p.up(QStringLiteral("d")),
                       R::identifier(QStringLiteral("x"), p.style)},
                      0.08 * s);
    }
    case Shape::Derivative: {
        const Box d = p.up(QStringLiteral("d"));
        const Box dx = R::row({p.up(QStringLiteral("d")), R::identifier(QStringLiteral("x"), p.style)}, 0);
        const Box D = R::row({R::fraction(d, dx, p.style), R::paren(*p.args[0], p.style)}, 0.1 * s);
        if (n < 2) return D;
        const Box E = R::shifted(
            R::row({R::identifier(QStringLiteral("x"), p.script), p.upT(QStringLiteral("=")), p.at(1)},
                   0.18 * t),
            -D.descent);
        return R::row({D, R::delimiter(QStringLiteral("|"), D.height(), p.style), E}, 0.08 * s);
    }
    case Shape::Series:
    case Shape::BigSum: {
        const QString sign = f.glyph.toString();
        const Box op = n >= 3 ? R::bigOperator(sign,
                                               R::row({R::identifier(f.glyphClose.toString(), p.script),
                                                       p.upT(QStringLiteral("=")), p.at(1)},
                                                      0.14 * t),
                                               p.at(2), false, p.style)
                              : R::bigOperator(sign, std::nullopt, std::nullopt, false, p.style);
        return R::row({op, p.a(0)}, 0.18 * s);
    }
    case Shape::Limit:
        return R::row({limitHead(p.args, p.style), p.a(0)}, 0.18 * s);
    default: // Ode
        return R::row({R::identifier(QStringLiteral("y"), p.style), p.up(QStringLiteral("\u2032")),
                       p.up(QStringLiteral("=")), p.a(0)},
                      0.18 * s);
    }
}

Box statisticsBox(const FunctionEntry& f, const CallParts& p) {
    const double s = p.s();
    switch (f.shape) {
    case Shape::Subscript:
        return R::row({p.up(f.glyph.toString()), R::shifted(p.at(0), -0.18 * s)}, 0);
    case Shape::LastSubscript:
        return R::row({p.up(f.glyph.toString()), R::shifted(p.at(2), -0.18 * s)}, 0);
    case Shape::Binomial: {
        const Box C = binomialCoefficient(p.a(0), p.a(1), p.style);
        // The probability is a base like any other: 1 − p needs its parentheses before the power.
        const Box P = R::superscript(grouped(*p.args[2], p.style), p.at(1), p.style);
        const NodePtr q =
            Node::binary(u'^', Node::binary(u'-', Node::num(QStringLiteral("1")), p.args[2]->share()),
                         Node::binary(u'-', p.args[0]->share(), p.args[1]->share()));
        return R::row({C, P, R::layout(*q, p.style).box}, 0.15 * s);
    }
    case Shape::Poisson: {
        // λ is a base and, negated, an exponent; k is the operand of "!": each grouped like its
        // plain-operator form.
        const Box minusLambda =
            R::row({p.upT(QStringLiteral("\u2212")), R::wrap(*p.args[1], 2, p.script)}, 0);
        const Box N =
            R::row({R::superscript(grouped(*p.args[1], p.style), p.at(0), p.style),
                    R::superscript(R::identifier(QStringLiteral("e"), p.style), minusLambda, p.style)},
                   0.12 * s);
        const Box K = R::row({grouped(*p.args[0], p.style), p.up(QStringLiteral("!"))}, 0);
        return R::fraction(N, K, p.style);
    }
    default: { // Normal
        const Box inner =
            R::row({p.a(0), p.up(QStringLiteral(";")), R::space(0.2 * s), p.up(QStringLiteral("μ")),
                    p.up(QStringLiteral("=")), p.a(1), p.up(QStringLiteral(",")), R::space(0.2 * s),
                    p.up(QStringLiteral("σ")), p.up(QStringLiteral("=")), p.a(2)},
                   0.12 * s);
        return R::row({p.up(f.glyph.toString()), R::parenthesised(inner, p.style)}, 0);
    }
    }
}

Box algebraBox(const FunctionEntry& f, const CallParts& p) {
    const double s = p.s();
    const size_t n = p.n();
    switch (f.shape) {
    case Shape::LinearSystem:
        return linearSystem(p.args, n == 6 ? 2 : 3, p.style);
    case Shape::VectorPair: {
        const auto mid = p.args.begin() + std::ptrdiff_t(n / 2);
        return R::row({commaList(p.args.begin(), mid, p.style), p.up(f.glyph.toString()),
                       commaList(mid, p.args.end(), p.style)},
                      0.2 * s);
    }
    // The renderer sets determinants and inverses as their name and arguments.
    case Shape::Det:
    case Shape::Inverse:
        return plainForm(f.name.toString(), p.args, p.style);
    default: { // Norm
        std::vector<Box> parts;
        for (size_t i = 0; i < n; ++i)
            parts.push_back(p.a(i));
        return grownPair(QStringLiteral("\u2016"), QStringLiteral("\u2016"), R::row(parts, 0.25 * s),
                         p.style);
    }
    }
}

Box elementaryBox(const FunctionEntry& f, const CallParts& p) {
    const double s = p.s();
    const Style& style = p.style;
    switch (f.shape) {
    case Shape::Root:
        if (f.name == u"sqrt") return R::radical(p.a(0), std::nullopt, style);
        return R::radical(p.a(0), f.fixed.isEmpty() ? p.at(1) : p.upT(f.fixed.toString()), style);
    case Shape::Delimited:
        return grownPair(f.glyph.toString(), f.glyphClose.toString(), p.a(0), style);
    case Shape::Factorial:
        return R::row({grouped(*p.args[0], style), p.up(QStringLiteral("!"))}, 0);
    case Shape::Exponential:
        return R::superscript(R::identifier(QStringLiteral("e"), style), p.at(0), style);
    case Shape::Power:
        return R::superscript(grouped(*p.args[0], style), p.at(1), style);
    case Shape::Log: {
        const Box base = f.fixed.isEmpty() ? p.at(1) : p.upT(f.fixed.toString());
        return R::row({p.up(QStringLiteral("log")), R::shifted(base, -0.2 * s), R::paren(*p.args[0], style)},
                      0.04 * s);
    }
    case Shape::Gamma:
        return R::row({p.up(f.glyph.toString()), R::paren(*p.args[0], style)}, 0.04 * s);
    case Shape::Mod: {
        const R::Laid right = R::layout(*p.args[1], style);
        return R::row({p.a(0), p.up(QStringLiteral("mod")),
                       right.prec < 2 ? R::parenthesised(right.box, style) : right.box},
                      0.25 * s);
    }
    default: { // Hypot
        const auto square = [&](size_t i) {
            return R::superscript(grouped(*p.args[i], style), p.upT(QStringLiteral("2")), style);
        };
        return R::radical(R::row({square(0), p.up(QStringLiteral("+")), square(1)}, 0.2 * s), std::nullopt,
                          style);
    }
    }
}

} // namespace

Box MathRenderer::call(const QString& name, ExprArgs args, const Style& style) {
    const FunctionEntry* f = functionForm(name, args.size());
    const CallParts parts(args, style);
    switch (f ? f->family : FunctionFamily::Plain) {
    case FunctionFamily::Calculus:
        return calculusBox(*f, parts);
    case FunctionFamily::Statistics:
        return statisticsBox(*f, parts);
    case FunctionFamily::Algebra:
        return algebraBox(*f, parts);
    case FunctionFamily::Elementary:
        return elementaryBox(*f, parts);
    case FunctionFamily::Plain:
        break;
    }
    return plainForm(name, args, style);
}

} // namespace tovrika
