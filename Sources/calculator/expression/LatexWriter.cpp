#include "calculator/expression/LatexWriter.h"

#include "calculator/expression/ExpressionCharacters.h"

#include <QHash>
#include <algorithm>

namespace tovrika {

using NodePtr = LatexWriter::NodePtr;
using Node = LatexWriter::Node;

// ---- parser ----------------------------------------------------------------------------------

NodePtr LatexWriter::parseExpression(const QString& text) {
    return ExprParser(text, ExprDialect::formula()).parseAll();
}

NodePtr LatexWriter::parse(const QString& text) {
    const QString t = ExpressionCharacters::trimHorizontal(text);
    if (t.isEmpty()) return nullptr;
    const qsizetype lead = text.indexOf(t.front());
    const QStringList pieces = t.split(u'=');
    if (pieces.size() == 1) return ExprParser(t, ExprDialect::formula(), lead).parseAll();
    for (const QString& p : pieces) {
        if (ExpressionCharacters::trimHorizontal(p).isEmpty()) return nullptr;
    }
    NodePtr result;
    qsizetype at = lead;
    for (const QString& p : pieces) {
        NodePtr n = ExprParser(p, ExprDialect::formula(), at).parseAll();
        at += p.size() + 1;
        if (!n) return nullptr;
        result = result ? Node::binary(u'=', result, n, {result->range.begin, n->range.end}) : n;
        if (result->depth > kMaxDepth) return nullptr;
    }
    return result;
}

// ---- writer ----------------------------------------------------------------------------------

namespace {

QString wrap(const QString& s) {
    return QStringLiteral("\\left(") + s + QStringLiteral("\\right)");
}

QString wrapIf(const LatexWriter::Tex& t, bool condition) {
    return condition ? wrap(t.s) : t.s;
}

using Tail = LatexWriter::Tex::Tail;

// The base of a power or of "!": a script or "!" after anything but a number, name, call or
// matrix would bind to its last piece only.
bool needsWrapAsBase(const LatexWriter::Tex& t) {
    return t.prec <= 9 || t.tail != Tail::Closed;
}

// A left factor: a sum would lose its grouping, and a following factor would join an integrand,
// a summand or a derivative's argument.
bool needsWrapAsFactor(const LatexWriter::Tex& t) {
    return t.prec <= 1 || t.tail != Tail::Closed;
}

// A left term of "+" or "-": an equation, or a sum or limit that would take in the next term.
bool needsWrapAsTerm(const LatexWriter::Tex& t) {
    return t.prec <= 0 || t.tail == Tail::Terms;
}

// The tail of a text that ends with the given operand, written wrapped or not.
Tail tailAfter(const LatexWriter::Tex& last, bool wrapped) {
    return wrapped ? Tail::Closed : last.tail;
}

qsizetype characterCount(const QString& s) {
    return ExpressionCharacters(s).size();
}

bool isLongIdent(const Node& n) {
    return n.kind == Node::Kind::Ident && characterCount(n.text) > 1;
}

QString escapedName(const QString& name) {
    QString n = name;
    return n.replace(u'_', QStringLiteral("\\_"));
}

// Raised and lowered characters (², ₂, ᵃ): in math mode a LaTeX reader takes them for a script of
// what stands before them, so a name or number holding one is written as text.
bool hasScriptCharacters(const QString& s) {
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (s[k].unicode() < 0x80) continue;
        char32_t c = s[k].unicode();
        if (QChar::isHighSurrogate(c) && k + 1 < s.size() && s[k + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[k], s[k + 1]);
            ++k;
        }
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        if (tag == QChar::Super || tag == QChar::Sub) return true;
    }
    return false;
}

QString asText(const QString& s) {
    return QStringLiteral("\\text{") + escapedName(s) + u'}';
}

} // namespace

const QSet<QString>& LatexWriter::greek() {
    static const QSet<QString> set = {
        QStringLiteral("alpha"), QStringLiteral("beta"),    QStringLiteral("gamma"),
        QStringLiteral("delta"), QStringLiteral("epsilon"), QStringLiteral("zeta"),
        QStringLiteral("eta"),   QStringLiteral("theta"),   QStringLiteral("iota"),
        QStringLiteral("kappa"), QStringLiteral("lambda"),  QStringLiteral("mu"),
        QStringLiteral("nu"),    QStringLiteral("xi"),      QStringLiteral("rho"),
        QStringLiteral("sigma"), QStringLiteral("tau"),     QStringLiteral("upsilon"),
        QStringLiteral("phi"),   QStringLiteral("chi"),     QStringLiteral("psi"),
        QStringLiteral("omega"),
    };
    return set;
}

QString LatexWriter::symbol(const QString& name) {
    const QString lower = name.toLower();
    if (lower == u"pi") return QStringLiteral("\\pi");
    if (lower == u"inf" || lower == u"infinity") return QStringLiteral("\\infty");
    if (greek().contains(lower)) return u'\\' + lower;
    const ExpressionCharacters chars(name);
    qsizetype split = chars.size();
    // Only digits become a subscript: x² is a name of its own, not x with a subscript ².
    while (split > 0 && QChar::isDigit(chars.first(split - 1)))
        --split;
    if (split > 0 && split < chars.size())
        return symbol(chars.mid(0, split)) + QStringLiteral("_{") + chars.mid(split, chars.size()) + u'}';
    if (hasScriptCharacters(name)) return asText(name);
    if (chars.size() == 1) return name == u"_" ? QStringLiteral("\\_") : name;
    return QStringLiteral("\\mathrm{") + escapedName(name) + u'}';
}

LatexWriter::Tex LatexWriter::tex(const Node& node) {
    switch (node.kind) {
    case Node::Kind::Num:
        return {hasScriptCharacters(node.text) ? asText(node.text) : node.text, 10};
    case Node::Kind::Ident:
        return {symbol(node.text), 10};
    case Node::Kind::Call:
        return callTex(node.text, node.children);
    case Node::Kind::Neg:
    case Node::Kind::Not: {
        const Tex x = tex(*node.children[0]);
        const bool wrapped = x.prec <= 1;
        const QString sign = node.kind == Node::Kind::Neg ? QStringLiteral("-") : QStringLiteral("\\lnot ");
        return {sign + wrapIf(x, wrapped), 1, tailAfter(x, wrapped)};
    }
    case Node::Kind::Matrix: {
        QStringList rows;
        for (const auto& row : node.rows) {
            QStringList cells;
            for (const auto& c : row)
                cells << tex(*c).s;
            rows << cells.join(QStringLiteral(" & "));
        }
        return {QStringLiteral("\\begin{pmatrix}") + rows.join(QStringLiteral(" \\\\ ")) +
                    QStringLiteral("\\end{pmatrix}"),
                10};
    }
    case Node::Kind::Binary:
        break;
    }
    const Node& l = *node.children[0];
    const Node& r = *node.children[1];
    const Tex L = tex(l);
    const Tex R = tex(r);
    switch (node.op.unicode()) {
    case u'+': {
        const bool wrapRight = R.prec <= 0;
        return {wrapIf(L, needsWrapAsTerm(L)) + QStringLiteral(" + ") + wrapIf(R, wrapRight), 1,
                tailAfter(R, wrapRight)};
    }
    case u'-': {
        const bool wrapRight = R.prec <= 1;
        return {wrapIf(L, needsWrapAsTerm(L)) + QStringLiteral(" - ") + wrapIf(R, wrapRight), 1,
                tailAfter(R, wrapRight)};
    }
    case u'*': {
        const bool wrapRight = R.prec <= 1;
        const QString left = wrapIf(L, needsWrapAsFactor(L));
        const QString right = wrapIf(R, wrapRight);
        // Digits side by side read as one number (2 3^{2}), a number before a fraction as a mixed
        // number (2 \frac{3}{4}).
        const bool digitsMeet = !right.isEmpty() && (right[0].isDigit() || right[0] == u'.');
        const bool mixedNumber =
            !left.isEmpty() && left.back().isDigit() && right.startsWith(QStringLiteral("\\frac"));
        const bool dot =
            r.kind == Node::Kind::Num || isLongIdent(l) || isLongIdent(r) || digitsMeet || mixedNumber;
        return {left + (dot ? QStringLiteral(" \\cdot ") : QStringLiteral(" ")) + right, 2,
                tailAfter(R, wrapRight)};
    }
    case u'/':
        return {QStringLiteral("\\frac{") + L.s + QStringLiteral("}{") + R.s + u'}', 5};
    case u'^':
        return {wrapIf(L, needsWrapAsBase(L)) + QStringLiteral("^{") + R.s + u'}', 5};
    default: {
        const bool wrapRight = R.prec <= 0;
        return {wrapIf(L, L.prec <= 0) + u' ' + node.op + u' ' + wrapIf(R, wrapRight), 1,
                tailAfter(R, wrapRight)};
    }
    }
}

QString LatexWriter::call(const QString& name, ExprArgs args) {
    return callTex(name, args).s;
}

LatexWriter::Tex LatexWriter::callTex(const QString& name, ExprArgs args) {
    const qsizetype n = qsizetype(args.size());
    std::vector<Tex> a;
    a.reserve(args.size());
    for (const auto& arg : args)
        a.push_back(tex(*arg));
    const auto A = [&a](int k) { return a[size_t(k)].s; };
    const auto joined = [&a](qsizetype from, qsizetype to) {
        QStringList parts;
        for (qsizetype k = from; k < to; ++k)
            parts << a[size_t(k)].s;
        return parts.join(QStringLiteral(",\\; "));
    };
    const QString all = joined(0, n);
    const auto paren = [](const QString& s) {
        return QStringLiteral("\\left(") + s + QStringLiteral("\\right)");
    };
    // An argument as the base of a power or "!", as the subtrahend of a difference, as the operand
    // of a big operator (which would otherwise take in only its first term), or as anything but an
    // equation.
    const auto base = [&a](int k) { return wrapIf(a[size_t(k)], needsWrapAsBase(a[size_t(k)])); };
    const auto subtrahend = [&a](int k) { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 1); };
    const auto operand = [&a](int k) { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 1); };
    const auto unlessEquation = [&a](int k) { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 0); };
    const auto factorial = [&](int k) { return base(k) + u'!'; };

    if ((name == u"integrate" || name == u"int" || name == u"area") && n >= 1) {
        const QString limits =
            n >= 3 ? QStringLiteral("_{") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return {QStringLiteral("\\int") + limits + u' ' + unlessEquation(0) + QStringLiteral(" \\, dx"), 10,
                Tex::Tail::Factors};
    }
    if (name == u"diff" && n >= 1) {
        if (n == 1) return {QStringLiteral("\\frac{d}{dx}") + paren(A(0)), 10, Tex::Tail::Factors};
        return {QStringLiteral("\\left.\\frac{d}{dx}") + paren(A(0)) + QStringLiteral("\\right|_{x = ") +
                    A(1) + u'}',
                10, Tex::Tail::Factors};
    }
    if ((name == u"seriessum" || name == u"partial") && n >= 1) {
        const QString limits =
            n >= 3 ? QStringLiteral("_{n = ") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return {QStringLiteral("\\sum") + limits + u' ' + operand(0), 10, Tex::Tail::Terms};
    }
    if (name == u"fib" && n >= 1) return {QStringLiteral("F_{") + A(0) + u'}', 10};
    if (name == u"harmonic" && n >= 1) return {QStringLiteral("H_{") + A(0) + u'}', 10};
    if ((name == u"geomsum" || name == u"arithsum") && n >= 3)
        return {QStringLiteral("S_{") + A(2) + u'}', 10};
    if (name == u"binom" && n >= 3) {
        const bool wrapN = needsWrapAsTerm(a[0]);
        return {QStringLiteral("\\binom{") + A(0) + QStringLiteral("}{") + A(1) + QStringLiteral("} ") +
                    base(2) + QStringLiteral("^{") + A(1) + QStringLiteral("} (1 - ") + subtrahend(2) +
                    QStringLiteral(")^{") + wrapIf(a[0], wrapN) + QStringLiteral(" - ") + subtrahend(1) +
                    u'}',
                2};
    }
    if (name == u"poisson" && n >= 2) {
        return {QStringLiteral("\\frac{") + base(1) + QStringLiteral("^{") + A(0) + QStringLiteral("} e^{-") +
                    subtrahend(1) + QStringLiteral("}}{") + factorial(0) + QStringLiteral("}"),
                5};
    }
    if ((name == u"normpdf" || name == u"normcdf") && n >= 3) {
        return {(name == u"normpdf" ? QStringLiteral("\\varphi\\left(") : QStringLiteral("\\Phi\\left(")) +
                    A(0) + QStringLiteral(";\\; \\mu = ") + A(1) + QStringLiteral(",\\; \\sigma = ") + A(2) +
                    QStringLiteral("\\right)"),
                10};
    }
    if (name == u"linsolve" && (n == 6 || n == 12)) {
        const int k = n == 6 ? 2 : 3;
        const QString variables[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        // A coefficient is a left factor; a negated one reads right as it is ("-1 y").
        const auto coefficient = [&](int index) {
            const Tex& c = a[size_t(index)];
            const bool negated = args[size_t(index)]->kind == Node::Kind::Neg;
            return wrapIf(c, negated ? c.tail != Tex::Tail::Closed : needsWrapAsFactor(c));
        };
        QStringList rows;
        for (int row = 0; row < k; ++row) {
            QStringList terms;
            for (int j = 0; j < k; ++j)
                terms << coefficient(row * (k + 1) + j) + u' ' + variables[j];
            rows << terms.join(QStringLiteral(" + ")) + QStringLiteral(" = ") +
                        unlessEquation(row * (k + 1) + k);
        }
        return {QStringLiteral("\\begin{cases}") + rows.join(QStringLiteral(" \\\\ ")) +
                    QStringLiteral("\\end{cases}"),
                10};
    }
    if ((name == u"dot" || name == u"cross" || name == u"vangle") && n >= 2 && n % 2 == 0) {
        const QString op = name == u"dot"     ? QStringLiteral(" \\cdot ")
                           : name == u"cross" ? QStringLiteral(" \\times ")
                                              : QStringLiteral(" \\angle ");
        return {paren(joined(0, n / 2)) + op + paren(joined(n / 2, n)), 2};
    }
    if (name == u"norm" && n >= 1)
        return {QStringLiteral("\\left\\|") + all + QStringLiteral("\\right\\|"), 10};
    if (name == u"det" && n >= 1) return {QStringLiteral("\\det") + paren(all), 10};
    if (name == u"inv" && n >= 1) return {paren(all) + QStringLiteral("^{-1}"), 5};
    if (name == u"ode" && n >= 1) {
        const bool wrapped = a[0].prec <= 0;
        return {QStringLiteral("y' = ") + wrapIf(a[0], wrapped), 0, tailAfter(a[0], wrapped)};
    }
    if ((name == u"sum" || name == u"prod") && n >= 1) {
        const QString limits =
            n >= 3 ? QStringLiteral("_{x = ") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return {(name == u"sum" ? QStringLiteral("\\sum") : QStringLiteral("\\prod")) + limits + u' ' +
                    operand(0),
                10, Tex::Tail::Terms};
    }
    if (name == u"limit" && n >= 1) {
        return {QStringLiteral("\\lim_{x \\to ") + (n >= 2 ? A(1) : QStringLiteral("0")) +
                    QStringLiteral("} ") + operand(0),
                10, Tex::Tail::Terms};
    }
    if (name == u"sqrt" && n >= 1) return {QStringLiteral("\\sqrt{") + A(0) + u'}', 10};
    if (name == u"cbrt" && n >= 1) return {QStringLiteral("\\sqrt[3]{") + A(0) + u'}', 10};
    if (name == u"nroot" && n >= 2) {
        // An index holding brackets of its own (a nested root) would end the optional argument early.
        const QString index = A(1).contains(u']') ? u'{' + A(1) + u'}' : A(1);
        return {QStringLiteral("\\sqrt[") + index + QStringLiteral("]{") + A(0) + u'}', 10};
    }
    if (name == u"abs" && n >= 1) return {QStringLiteral("\\left|") + A(0) + QStringLiteral("\\right|"), 10};
    if (name == u"floor" && n >= 1)
        return {QStringLiteral("\\left\\lfloor ") + A(0) + QStringLiteral(" \\right\\rfloor"), 10};
    if (name == u"ceil" && n >= 1)
        return {QStringLiteral("\\left\\lceil ") + A(0) + QStringLiteral(" \\right\\rceil"), 10};
    // "!" binds like a power: a factorial of a factorial is not a double factorial.
    if (name == u"fact" && n >= 1) return {factorial(0), 5};
    if (name == u"exp" && n >= 1) return {QStringLiteral("e^{") + A(0) + u'}', 5};
    if (name == u"pow" && n >= 2) return {base(0) + QStringLiteral("^{") + A(1) + u'}', 5};
    if (name == u"log" && n >= 1) return {QStringLiteral("\\log_{10}") + paren(A(0)), 10};
    if (name == u"log2" && n >= 1) return {QStringLiteral("\\log_{2}") + paren(A(0)), 10};
    if (name == u"logb" && n >= 2) return {QStringLiteral("\\log_{") + A(1) + u'}' + paren(A(0)), 10};
    if (name == u"gamma" && n >= 1) return {QStringLiteral("\\Gamma") + paren(A(0)), 10};
    // "mod" binds like a sum's operator: a product or a negation around it needs its parentheses.
    if (name == u"mod" && n >= 2) {
        const bool wrapRight = a[1].prec < 2;
        return {wrapIf(a[0], needsWrapAsFactor(a[0])) + QStringLiteral(" \\bmod ") + wrapIf(a[1], wrapRight),
                1, tailAfter(a[1], wrapRight)};
    }
    if (name == u"hypot" && n >= 2)
        return {QStringLiteral("\\sqrt{") + base(0) + QStringLiteral("^{2} + ") + base(1) +
                    QStringLiteral("^{2}}"),
                10};

    static const QHash<QString, QString> heads = {
        {QStringLiteral("sin"), QStringLiteral("\\sin")},
        {QStringLiteral("cos"), QStringLiteral("\\cos")},
        {QStringLiteral("tan"), QStringLiteral("\\tan")},
        {QStringLiteral("sec"), QStringLiteral("\\sec")},
        {QStringLiteral("csc"), QStringLiteral("\\csc")},
        {QStringLiteral("cot"), QStringLiteral("\\cot")},
        {QStringLiteral("sinh"), QStringLiteral("\\sinh")},
        {QStringLiteral("cosh"), QStringLiteral("\\cosh")},
        {QStringLiteral("tanh"), QStringLiteral("\\tanh")},
        {QStringLiteral("asin"), QStringLiteral("\\arcsin")},
        {QStringLiteral("acos"), QStringLiteral("\\arccos")},
        {QStringLiteral("atan"), QStringLiteral("\\arctan")},
        {QStringLiteral("ln"), QStringLiteral("\\ln")},
        {QStringLiteral("min"), QStringLiteral("\\min")},
        {QStringLiteral("max"), QStringLiteral("\\max")},
        {QStringLiteral("sign"), QStringLiteral("\\operatorname{sgn}")},
    };
    QString head;
    if (const auto it = heads.constFind(name); it != heads.constEnd())
        head = it.value();
    else if (characterCount(name) == 1)
        head = symbol(name);
    else if (hasScriptCharacters(name))
        head = asText(name);
    else
        head = QStringLiteral("\\operatorname{") + escapedName(name) + u'}';
    if (n == 0) return {head, 10};
    return {head + paren(all), 10};
}

} // namespace tovrika
