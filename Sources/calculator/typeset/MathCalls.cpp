// The textbook forms of the calculator's built-in calls; anything else is the name and its
// parenthesised argument list.
#include "calculator/typeset/MathRenderer.h"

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

Box MathRenderer::call(const QString& name, ExprArgs args, const Style& style) {
    const double s = style.size;
    const size_t n = args.size();
    const Style script = style.scaled(scriptSize(style));
    const double t = script.size;
    const auto a = [&](size_t i) { return layout(*args[i], style).box; };
    const auto at = [&](size_t i) { return layout(*args[i], script).box; };
    const auto up = [&](const QString& text) { return upright(text, style); };
    const auto upT = [&](const QString& text) { return upright(text, script); };

    if ((name == u"integrate" || name == u"int" || name == u"area") && n >= 1) {
        const Box op = n >= 3
                           ? bigOperator(QStringLiteral("\u222B"), at(1), at(2), true, style)
                           : bigOperator(QStringLiteral("\u222B"), std::nullopt, std::nullopt, true, style);
        return row(
            {op, a(0), space(0.2 * s), up(QStringLiteral("d")), identifier(QStringLiteral("x"), style)},
            0.08 * s);
    }
    if (name == u"diff" && n >= 1) {
        const Box d = up(QStringLiteral("d"));
        const Box dx = row({up(QStringLiteral("d")), identifier(QStringLiteral("x"), style)}, 0);
        const Box D = row({fraction(d, dx, style), paren(*args[0], style)}, 0.1 * s);
        if (n < 2) return D;
        const Box E =
            shifted(row({identifier(QStringLiteral("x"), script), upT(QStringLiteral("=")), at(1)}, 0.18 * t),
                    -D.descent);
        return row({D, delimiter(QStringLiteral("|"), D.height(), style), E}, 0.08 * s);
    }
    const auto sumForm = [&](const QString& sign, const QString& index) {
        const Box op =
            n >= 3 ? bigOperator(sign,
                                 row({identifier(index, script), upT(QStringLiteral("=")), at(1)}, 0.14 * t),
                                 at(2), false, style)
                   : bigOperator(sign, std::nullopt, std::nullopt, false, style);
        return row({op, a(0)}, 0.18 * s);
    };
    if ((name == u"seriessum" || name == u"partial") && n >= 1)
        return sumForm(QStringLiteral("\u2211"), QStringLiteral("n"));
    if ((name == u"fib" || name == u"harmonic") && n >= 1)
        return row(
            {up(name == u"fib" ? QStringLiteral("F") : QStringLiteral("H")), shifted(at(0), -0.18 * s)}, 0);
    if ((name == u"geomsum" || name == u"arithsum") && n >= 3)
        return row({up(QStringLiteral("S")), shifted(at(2), -0.18 * s)}, 0);
    if (name == u"binom" && n >= 3) {
        const Box C = binomialCoefficient(a(0), a(1), style);
        // The probability is a base like any other: 1 − p needs its parentheses before the power.
        const Box P = superscript(grouped(*args[2], style), at(1), style);
        const NodePtr q = Node::binary(u'^', Node::binary(u'-', Node::num(QStringLiteral("1")), args[2]),
                                       Node::binary(u'-', args[0], args[1]));
        return row({C, P, layout(*q, style).box}, 0.15 * s);
    }
    if (name == u"poisson" && n >= 2) {
        // λ is a base and, negated, an exponent; k is the operand of "!": each grouped like its
        // plain-operator form.
        const Box minusLambda = row({upT(QStringLiteral("\u2212")), wrap(*args[1], 2, script)}, 0);
        const Box N = row({superscript(grouped(*args[1], style), at(0), style),
                           superscript(identifier(QStringLiteral("e"), style), minusLambda, style)},
                          0.12 * s);
        const Box K = row({grouped(*args[0], style), up(QStringLiteral("!"))}, 0);
        return fraction(N, K, style);
    }
    if ((name == u"normpdf" || name == u"normcdf") && n >= 3) {
        const Box inner = row({a(0), up(QStringLiteral(";")), space(0.2 * s), up(QStringLiteral("μ")),
                               up(QStringLiteral("=")), a(1), up(QStringLiteral(",")), space(0.2 * s),
                               up(QStringLiteral("σ")), up(QStringLiteral("=")), a(2)},
                              0.12 * s);
        return row(
            {up(name == u"normpdf" ? QStringLiteral("φ") : QStringLiteral("Φ")), parenthesised(inner, style)},
            0);
    }
    if (name == u"linsolve" && (n == 6 || n == 12)) return linearSystem(args, n == 6 ? 2 : 3, style);
    if ((name == u"dot" || name == u"cross" || name == u"vangle") && n >= 2 && n % 2 == 0) {
        const QString op = name == u"dot"     ? QStringLiteral("·")
                           : name == u"cross" ? QStringLiteral("×")
                                              : QStringLiteral("∠");
        const auto mid = args.begin() + std::ptrdiff_t(n / 2);
        return row({commaList(args.begin(), mid, style), up(op), commaList(mid, args.end(), style)}, 0.2 * s);
    }
    if (name == u"norm" && n >= 1) {
        std::vector<Box> parts;
        for (size_t i = 0; i < n; ++i)
            parts.push_back(a(i));
        return grownPair(QStringLiteral("\u2016"), QStringLiteral("\u2016"), row(parts, 0.25 * s), style);
    }
    if (name == u"ode" && n >= 1)
        return row({identifier(QStringLiteral("y"), style), up(QStringLiteral("\u2032")),
                    up(QStringLiteral("=")), a(0)},
                   0.18 * s);
    if ((name == u"sum" || name == u"prod") && n >= 1)
        return sumForm(name == u"sum" ? QStringLiteral("\u2211") : QStringLiteral("\u220F"),
                       QStringLiteral("x"));
    if (name == u"limit" && n >= 1) return row({limitHead(args, style), a(0)}, 0.18 * s);
    if (name == u"sqrt" && n >= 1) return radical(a(0), std::nullopt, style);
    if (name == u"cbrt" && n >= 1) return radical(a(0), upT(QStringLiteral("3")), style);
    if (name == u"nroot" && n >= 2) return radical(a(0), at(1), style);
    if (name == u"abs" && n >= 1) return grownPair(QStringLiteral("|"), QStringLiteral("|"), a(0), style);
    if (name == u"floor" && n >= 1)
        return grownPair(QStringLiteral("\u230A"), QStringLiteral("\u230B"), a(0), style);
    if (name == u"ceil" && n >= 1)
        return grownPair(QStringLiteral("\u2308"), QStringLiteral("\u2309"), a(0), style);
    if (name == u"fact" && n >= 1) return row({grouped(*args[0], style), up(QStringLiteral("!"))}, 0);
    if (name == u"exp" && n >= 1) return superscript(identifier(QStringLiteral("e"), style), at(0), style);
    if (name == u"pow" && n >= 2) return superscript(grouped(*args[0], style), at(1), style);
    if (((name == u"log" || name == u"log2") && n >= 1) || (name == u"logb" && n >= 2)) {
        const Box base = name == u"log"    ? upT(QStringLiteral("10"))
                         : name == u"log2" ? upT(QStringLiteral("2"))
                                           : at(1);
        return row({up(QStringLiteral("log")), shifted(base, -0.2 * s), paren(*args[0], style)}, 0.04 * s);
    }
    if (name == u"gamma" && n >= 1) return row({up(QStringLiteral("Γ")), paren(*args[0], style)}, 0.04 * s);
    if (name == u"mod" && n >= 2) {
        const Laid right = layout(*args[1], style);
        return row(
            {a(0), up(QStringLiteral("mod")), right.prec < 2 ? parenthesised(right.box, style) : right.box},
            0.25 * s);
    }
    if (name == u"hypot" && n >= 2) {
        const auto square = [&](size_t i) {
            return superscript(grouped(*args[i], style), upT(QStringLiteral("2")), style);
        };
        return radical(row({square(0), up(QStringLiteral("+")), square(1)}, 0.2 * s), std::nullopt, style);
    }
    return plainForm(name, args, style);
}

} // namespace tovrika
