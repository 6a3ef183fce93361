#include "calculator/expression/LatexWriter.h"

#include "calculator/expression/ExpressionCharacters.h"
#include "calculator/expression/FunctionTable.h"
#include "calculator/expression/GreekLetters.h"

#include <QHash>
#include <algorithm>

namespace tovrika {

using NodePtr = LatexWriter::NodePtr;
using Node = LatexWriter::Node;

// ---- parser ----------------------------------------------------------------------------------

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
    return n.kind == Node::Kind::Ident && characterCount(n.text.toString()) > 1;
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
    static const QSet<QString> set = [] {
        QSet<QString> names;
        for (const GreekLetter& g : greekLetters())
            if (g.name != u"pi") names.insert(g.name.toString());
        return names;
    }();
    return set;
}

QString LatexWriter::symbol(const QString& name) {
    // Most names in formulas are one Latin letter: written as they are.
    if (name.size() == 1 && name[0].unicode() < 0x80 && name[0].isLetter()) return name;
    const QString lower = name.toLower();
    if (lower == u"pi") return QStringLiteral("\\pi");
    if (lower == u"inf" || lower == u"infinity") return QStringLiteral("\\infty");
    if (findGreekLetter(lower)) return u'\\' + lower;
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
    case Node::Kind::Num: {
        QString text = node.text.toString();
        return {hasScriptCharacters(text) ? asText(text) : std::move(text), 10};
    }
    case Node::Kind::Ident:
        return {symbol(node.text.toString()), 10};
    case Node::Kind::Call:
        return callTex(node.text.toString(), node.children);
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

namespace {

using Tex = LatexWriter::Tex;
using Shape = FunctionShape;

QString paren(const QString& s) {
    return QStringLiteral("\\left(") + s + QStringLiteral("\\right)");
}

// A call's arguments written once, and each in the grouping its place in a form needs: the base
// of a power or "!", the subtrahend of a difference, the operand of a big operator (which would
// otherwise take in only its first term), or anything but an equation.
struct TexArgs {
    ExprArgs nodes;
    std::vector<Tex> a;

    explicit TexArgs(ExprArgs args) : nodes(args) {
        a.reserve(args.size());
        for (const auto& arg : args)
            a.push_back(LatexWriter::tex(*arg));
    }
    qsizetype n() const { return qsizetype(a.size()); }
    const QString& A(int k) const { return a[size_t(k)].s; }
    QString joined(qsizetype from, qsizetype to) const {
        QStringList parts;
        for (qsizetype k = from; k < to; ++k)
            parts << a[size_t(k)].s;
        return parts.join(QStringLiteral(",\\; "));
    }
    QString all() const { return joined(0, n()); }
    QString base(int k) const { return wrapIf(a[size_t(k)], needsWrapAsBase(a[size_t(k)])); }
    QString subtrahend(int k) const { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 1); }
    QString operand(int k) const { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 1); }
    QString unlessEquation(int k) const { return wrapIf(a[size_t(k)], a[size_t(k)].prec <= 0); }
    QString factorial(int k) const { return base(k) + u'!'; }
};

Tex calculusTex(const FunctionEntry& f, const TexArgs& x) {
    const qsizetype n = x.n();
    switch (f.shape) {
    case Shape::Integral: {
        const QString limits =
            n >= 3 ? QStringLiteral("_{") + x.A(1) + QStringLiteral("}^{") + x.A(2) + u'}' : QString();
        return {QStringLiteral("\\int") + limits + u' ' + x.unlessEquation(0) + QStringLiteral(" \\, dx"), 10,
                Tex::Tail::Factors};
    }
    case Shape::Derivative:
        if (n == 1) return {QStringLiteral("\\frac{d}{dx}") + paren(x.A(0)), 10, Tex::Tail::Factors};
        return {QStringLiteral("\\left.\\frac{d}{dx}") + paren(x.A(0)) + QStringLiteral("\\right|_{x = ") +
                    x.A(1) + u'}',
                10, Tex::Tail::Factors};
    case Shape::Series:
    case Shape::BigSum: {
        const QString limits = n >= 3 ? QStringLiteral("_{") + f.texClose.toString() + QStringLiteral(" = ") +
                                            x.A(1) + QStringLiteral("}^{") + x.A(2) + u'}'
                                      : QString();
        return {f.tex.toString() + limits + u' ' + x.operand(0), 10, Tex::Tail::Terms};
    }
    case Shape::Limit:
        return {QStringLiteral("\\lim_{x \\to ") + (n >= 2 ? x.A(1) : QStringLiteral("0")) +
                    QStringLiteral("} ") + x.operand(0),
                10, Tex::Tail::Terms};
    default: { // Ode
        const bool wrapped = x.a[0].prec <= 0;
        return {QStringLiteral("y' = ") + wrapIf(x.a[0], wrapped), 0, tailAfter(x.a[0], wrapped)};
    }
    }
}

Tex statisticsTex(const FunctionEntry& f, const TexArgs& x) {
    switch (f.shape) {
    case Shape::Subscript:
        return {f.tex.toString() + QStringLiteral("_{") + x.A(0) + u'}', 10};
    case Shape::LastSubscript:
        return {f.tex.toString() + QStringLiteral("_{") + x.A(2) + u'}', 10};
    case Shape::Binomial: {
        const bool wrapN = needsWrapAsTerm(x.a[0]);
        return {QStringLiteral("\\binom{") + x.A(0) + QStringLiteral("}{") + x.A(1) + QStringLiteral("} ") +
                    x.base(2) + QStringLiteral("^{") + x.A(1) + QStringLiteral("} (1 - ") + x.subtrahend(2) +
                    QStringLiteral(")^{") + wrapIf(x.a[0], wrapN) + QStringLiteral(" - ") + x.subtrahend(1) +
                    u'}',
                2};
    }
    case Shape::Poisson:
        return {QStringLiteral("\\frac{") + x.base(1) + QStringLiteral("^{") + x.A(0) +
                    QStringLiteral("} e^{-") + x.subtrahend(1) + QStringLiteral("}}{") + x.factorial(0) +
                    QStringLiteral("}"),
                5};
    default: // Normal
        return {f.tex.toString() + QStringLiteral("\\left(") + x.A(0) + QStringLiteral(";\\; \\mu = ") +
                    x.A(1) + QStringLiteral(",\\; \\sigma = ") + x.A(2) + QStringLiteral("\\right)"),
                10};
    }
}

Tex linearSystemTex(const TexArgs& x) {
    const int k = x.n() == 6 ? 2 : 3;
    const QString variables[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    // A coefficient is a left factor; a negated one reads right as it is ("-1 y").
    const auto coefficient = [&](int index) {
        const Tex& c = x.a[size_t(index)];
        const bool negated = x.nodes[size_t(index)]->kind == ExprNode::Kind::Neg;
        return wrapIf(c, negated ? c.tail != Tex::Tail::Closed : needsWrapAsFactor(c));
    };
    QStringList rows;
    for (int row = 0; row < k; ++row) {
        QStringList terms;
        for (int j = 0; j < k; ++j)
            terms << coefficient(row * (k + 1) + j) + u' ' + variables[j];
        rows << terms.join(QStringLiteral(" + ")) + QStringLiteral(" = ") +
                    x.unlessEquation(row * (k + 1) + k);
    }
    return {QStringLiteral("\\begin{cases}") + rows.join(QStringLiteral(" \\\\ ")) +
                QStringLiteral("\\end{cases}"),
            10};
}

Tex algebraTex(const FunctionEntry& f, const TexArgs& x) {
    const qsizetype n = x.n();
    switch (f.shape) {
    case Shape::LinearSystem:
        return linearSystemTex(x);
    case Shape::VectorPair:
        return {paren(x.joined(0, n / 2)) + f.tex.toString() + paren(x.joined(n / 2, n)), 2};
    case Shape::Norm:
        return {QStringLiteral("\\left\\|") + x.all() + QStringLiteral("\\right\\|"), 10};
    case Shape::Det:
        return {QStringLiteral("\\det") + paren(x.all()), 10};
    default: // Inverse
        return {paren(x.all()) + QStringLiteral("^{-1}"), 5};
    }
}

Tex elementaryTex(const FunctionEntry& f, const TexArgs& x) {
    switch (f.shape) {
    case Shape::Root: {
        if (f.name == u"sqrt") return {QStringLiteral("\\sqrt{") + x.A(0) + u'}', 10};
        // An index holding brackets of its own (a nested root) would end the optional argument early.
        QString index = f.fixed.isEmpty() ? x.A(1) : f.fixed.toString();
        if (index.contains(u']')) index = u'{' + index + u'}';
        return {QStringLiteral("\\sqrt[") + index + QStringLiteral("]{") + x.A(0) + u'}', 10};
    }
    case Shape::Delimited:
        return {f.tex.toString() + x.A(0) + f.texClose.toString(), 10};
    // "!" binds like a power: a factorial of a factorial is not a double factorial.
    case Shape::Factorial:
        return {x.factorial(0), 5};
    case Shape::Exponential:
        return {QStringLiteral("e^{") + x.A(0) + u'}', 5};
    case Shape::Power:
        return {x.base(0) + QStringLiteral("^{") + x.A(1) + u'}', 5};
    case Shape::Log:
        return {QStringLiteral("\\log_{") + (f.fixed.isEmpty() ? x.A(1) : f.fixed.toString()) + u'}' +
                    paren(x.A(0)),
                10};
    case Shape::Gamma:
        return {f.tex.toString() + paren(x.A(0)), 10};
    // "mod" binds like a sum's operator: a product or a negation around it needs its parentheses.
    case Shape::Mod: {
        const bool wrapRight = x.a[1].prec < 2;
        return {wrapIf(x.a[0], needsWrapAsFactor(x.a[0])) + QStringLiteral(" \\bmod ") +
                    wrapIf(x.a[1], wrapRight),
                1, tailAfter(x.a[1], wrapRight)};
    }
    default: // Hypot
        return {QStringLiteral("\\sqrt{") + x.base(0) + QStringLiteral("^{2} + ") + x.base(1) +
                    QStringLiteral("^{2}}"),
                10};
    }
}

} // namespace

LatexWriter::Tex LatexWriter::callTex(const QString& name, ExprArgs args) {
    const TexArgs x(args);
    const FunctionEntry* f = functionForm(name, args.size());
    switch (f ? f->family : FunctionFamily::Plain) {
    case FunctionFamily::Calculus:
        return calculusTex(*f, x);
    case FunctionFamily::Statistics:
        return statisticsTex(*f, x);
    case FunctionFamily::Algebra:
        return algebraTex(*f, x);
    case FunctionFamily::Elementary:
        return elementaryTex(*f, x);
    case FunctionFamily::Plain:
        break;
    }
    QString head;
    if (f && f->shape == Shape::Operator)
        head = f->tex.toString();
    else if (characterCount(name) == 1)
        head = symbol(name);
    else if (hasScriptCharacters(name))
        head = asText(name);
    else
        head = QStringLiteral("\\operatorname{") + escapedName(name) + u'}';
    if (args.empty()) return {head, 10};
    return {head + paren(x.all()), 10};
}

} // namespace tovrika
