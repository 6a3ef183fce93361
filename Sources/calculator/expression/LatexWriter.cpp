#include "calculator/expression/LatexWriter.h"

#include "calculator/expression/ExpressionCharacters.h"

#include <QHash>
#include <algorithm>

namespace tovrika {

using NodePtr = LatexWriter::NodePtr;
using Node = LatexWriter::Node;

// ---- nodes -----------------------------------------------------------------------------------

namespace {

std::shared_ptr<Node> make(Node::Kind kind) {
    auto n = std::make_shared<Node>();
    n->kind = kind;
    return n;
}

int deepest(const std::vector<NodePtr>& nodes) {
    int d = 0;
    for (const auto& c : nodes)
        d = std::max(d, c ? c->depth : 0);
    return d;
}

}  // namespace

NodePtr Node::num(const QString& text) {
    auto n = make(Kind::Num);
    n->text = text;
    return n;
}

NodePtr Node::ident(const QString& name) {
    auto n = make(Kind::Ident);
    n->text = name;
    return n;
}

NodePtr Node::call(const QString& name, std::vector<NodePtr> args) {
    auto n = make(Kind::Call);
    n->text = name;
    n->depth = 1 + deepest(args);
    n->children = std::move(args);
    return n;
}

NodePtr Node::neg(NodePtr operand) {
    auto n = make(Kind::Neg);
    n->depth = 1 + operand->depth;
    n->children = {std::move(operand)};
    return n;
}

NodePtr Node::binary(QChar op, NodePtr left, NodePtr right) {
    auto n = make(Kind::Binary);
    n->op = op;
    n->depth = 1 + std::max(left->depth, right->depth);
    n->children = {std::move(left), std::move(right)};
    return n;
}

NodePtr Node::matrix(std::vector<std::vector<NodePtr>> rows) {
    auto n = make(Kind::Matrix);
    int d = 0;
    for (const auto& r : rows)
        d = std::max(d, deepest(r));
    n->depth = 1 + d;
    n->rows = std::move(rows);
    return n;
}

QString Node::debugText() const {
    const auto list = [](const std::vector<NodePtr>& nodes) {
        QStringList parts;
        for (const auto& c : nodes)
            parts << c->debugText();
        return parts.join(u',');
    };
    switch (kind) {
    case Kind::Num: return QStringLiteral("num(%1)").arg(text);
    case Kind::Ident: return QStringLiteral("id(%1)").arg(text);
    case Kind::Call: return QStringLiteral("call(%1;%2)").arg(text, list(children));
    case Kind::Neg: return QStringLiteral("neg(%1)").arg(children[0]->debugText());
    case Kind::Binary:
        return QStringLiteral("bin(%1,%2,%3)").arg(op, children[0]->debugText(), children[1]->debugText());
    case Kind::Matrix: {
        QStringList rs;
        for (const auto& r : rows)
            rs << u'[' + list(r) + u']';
        return QStringLiteral("mat(%1)").arg(rs.join(QString()));
    }
    }
    return {};
}

// ---- parser ----------------------------------------------------------------------------------

namespace {

class Parser {
public:
    explicit Parser(const QString& text) : s(text) {}

    NodePtr parseAll() {
        NodePtr n = expr();
        if (!n || pos != s.size())
            return nullptr;
        return n;
    }

private:
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
    };

    bool eat(char c) {
        if (s.is(pos, c)) {
            ++pos;
            return true;
        }
        return false;
    }
    static NodePtr checked(NodePtr n) {
        return n && n->depth <= LatexWriter::kMaxDepth ? n : nullptr;
    }

    NodePtr expr() {
        NodePtr result = term();
        while (result) {
            QChar op;
            if (eat('+'))
                op = u'+';
            else if (eat('-'))
                op = u'-';
            else
                break;
            NodePtr rhs = term();
            if (!rhs)
                return nullptr;
            result = checked(Node::binary(op, result, rhs));
        }
        return result;
    }

    NodePtr term() {
        NodePtr result = unary();
        while (result) {
            QChar op = u'*';
            if (eat('*'))
                op = u'*';
            else if (eat('/'))
                op = u'/';
            else if (!(s.isLetter(pos) || s.isNumeric(pos) || s.is(pos, '(') || s.is(pos, '_')))
                break;
            NodePtr rhs = unary();
            if (!rhs)
                return nullptr;
            result = checked(Node::binary(op, result, rhs));
        }
        return result;
    }

    NodePtr unary() {
        Level level(m_nesting);
        if (m_nesting > LatexWriter::kMaxDepth)
            return nullptr;
        if (eat('-')) {
            NodePtr operand = unary();
            return operand ? checked(Node::neg(operand)) : nullptr;
        }
        if (eat('+'))
            return unary();
        NodePtr base = primary();
        if (!base || !eat('^'))
            return base;
        NodePtr exponent = unary();
        return exponent ? checked(Node::binary(u'^', base, exponent)) : nullptr;
    }

    NodePtr primary() {
        Level level(m_nesting);
        if (m_nesting > LatexWriter::kMaxDepth)
            return nullptr;
        if (eat('['))
            return matrix();
        if (eat('(')) {
            NodePtr inner = expr();
            return inner && eat(')') ? inner : nullptr;
        }
        if (s.isLetter(pos) || s.is(pos, '_')) {
            const qsizetype start = pos;
            while (s.isLetter(pos) || s.isNumeric(pos) || s.is(pos, '_'))
                ++pos;
            const QString name = s.mid(start, pos);
            if (!eat('('))
                return Node::ident(name);
            std::vector<NodePtr> args;
            if (eat(')'))
                return Node::call(name, {});
            do {
                NodePtr a = expr();
                if (!a)
                    return nullptr;
                args.push_back(std::move(a));
            } while (eat(','));
            if (!eat(')'))
                return nullptr;
            return checked(Node::call(name, std::move(args)));
        }
        const qsizetype start = pos;
        while (s.isNumeric(pos) || s.is(pos, '.'))
            ++pos;
        if (pos == start)
            return nullptr;
        return Node::num(s.mid(start, pos));
    }

    NodePtr matrix() {
        std::vector<std::vector<NodePtr>> rows;
        std::vector<NodePtr> row;
        for (;;) {
            if (eat(']')) {
                rows.push_back(std::move(row));
                return checked(Node::matrix(std::move(rows)));
            }
            NodePtr element = expr();
            if (!element)
                return nullptr;
            row.push_back(std::move(element));
            if (eat(','))
                continue;
            if (eat(';')) {
                rows.push_back(std::move(row));
                row.clear();
                continue;
            }
            if (!eat(']'))
                return nullptr;
            rows.push_back(std::move(row));
            return checked(Node::matrix(std::move(rows)));
        }
    }

    ExpressionCharacters s;
    qsizetype pos = 0;
    int m_nesting = 0;
};

}  // namespace

NodePtr LatexWriter::parseExpression(const QString& text) {
    QString t = text;
    t.remove(u' ');
    return Parser(t).parseAll();
}

NodePtr LatexWriter::parse(const QString& text) {
    const QString t = ExpressionCharacters::trimHorizontal(text);
    if (t.isEmpty())
        return nullptr;
    const QStringList pieces = t.split(u'=');
    if (pieces.size() == 1)
        return parseExpression(t);
    for (const QString& p : pieces) {
        if (ExpressionCharacters::trimHorizontal(p).isEmpty())
            return nullptr;
    }
    NodePtr result;
    for (const QString& p : pieces) {
        NodePtr n = parseExpression(p);
        if (!n)
            return nullptr;
        result = result ? Node::binary(u'=', result, n) : n;
        if (result->depth > kMaxDepth)
            return nullptr;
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

}  // namespace

const QSet<QString>& LatexWriter::greek() {
    static const QSet<QString> set = {
        QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("delta"),
        QStringLiteral("epsilon"), QStringLiteral("zeta"), QStringLiteral("eta"), QStringLiteral("theta"),
        QStringLiteral("iota"), QStringLiteral("kappa"), QStringLiteral("lambda"), QStringLiteral("mu"),
        QStringLiteral("nu"), QStringLiteral("xi"), QStringLiteral("rho"), QStringLiteral("sigma"),
        QStringLiteral("tau"), QStringLiteral("upsilon"), QStringLiteral("phi"), QStringLiteral("chi"),
        QStringLiteral("psi"), QStringLiteral("omega"),
    };
    return set;
}

QString LatexWriter::symbol(const QString& name) {
    const QString lower = name.toLower();
    if (lower == u"pi")
        return QStringLiteral("\\pi");
    if (lower == u"inf" || lower == u"infinity")
        return QStringLiteral("\\infty");
    if (greek().contains(lower))
        return u'\\' + lower;
    const ExpressionCharacters chars(name);
    qsizetype split = chars.size();
    while (split > 0 && chars.isNumeric(split - 1))
        --split;
    if (split > 0 && split < chars.size())
        return symbol(chars.mid(0, split)) + QStringLiteral("_{") + chars.mid(split, chars.size()) + u'}';
    if (chars.size() == 1)
        return name;
    return QStringLiteral("\\mathrm{") + escapedName(name) + u'}';
}

LatexWriter::Tex LatexWriter::tex(const Node& node) {
    switch (node.kind) {
    case Node::Kind::Num: return {node.text, 10};
    case Node::Kind::Ident: return {symbol(node.text), 10};
    case Node::Kind::Call: return {call(node.text, node.children), 10};
    case Node::Kind::Neg: {
        const Tex x = tex(*node.children[0]);
        return {u'-' + wrapIf(x, x.prec <= 1), 1};
    }
    case Node::Kind::Matrix: {
        QStringList rows;
        for (const auto& row : node.rows) {
            QStringList cells;
            for (const auto& c : row)
                cells << tex(*c).s;
            rows << cells.join(QStringLiteral(" & "));
        }
        return {QStringLiteral("\\begin{pmatrix}") + rows.join(QStringLiteral(" \\\\ ")) + QStringLiteral("\\end{pmatrix}"), 10};
    }
    case Node::Kind::Binary: break;
    }
    const Node& l = *node.children[0];
    const Node& r = *node.children[1];
    const Tex L = tex(l);
    const Tex R = tex(r);
    switch (node.op.unicode()) {
    case u'+': return {L.s + QStringLiteral(" + ") + R.s, 1};
    case u'-': return {L.s + QStringLiteral(" - ") + wrapIf(R, R.prec <= 1), 1};
    case u'*': {
        const bool dot = r.kind == Node::Kind::Num || isLongIdent(l) || isLongIdent(r);
        return {wrapIf(L, L.prec <= 1) + (dot ? QStringLiteral(" \\cdot ") : QStringLiteral(" ")) + wrapIf(R, R.prec <= 1), 2};
    }
    case u'/': return {QStringLiteral("\\frac{") + L.s + QStringLiteral("}{") + R.s + u'}', 5};
    case u'^': return {wrapIf(L, L.prec <= 9) + QStringLiteral("^{") + R.s + u'}', 5};
    default: return {L.s + u' ' + node.op + u' ' + R.s, 1};
    }
}

QString LatexWriter::call(const QString& name, const std::vector<NodePtr>& args) {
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
    const auto paren = [](const QString& s) { return QStringLiteral("\\left(") + s + QStringLiteral("\\right)"); };

    if ((name == u"integrate" || name == u"int" || name == u"area") && n >= 1) {
        const QString limits = n >= 3 ? QStringLiteral("_{") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return QStringLiteral("\\int") + limits + u' ' + A(0) + QStringLiteral(" \\, dx");
    }
    if (name == u"diff" && n >= 1) {
        if (n == 1)
            return QStringLiteral("\\frac{d}{dx}") + paren(A(0));
        return QStringLiteral("\\left.\\frac{d}{dx}") + paren(A(0)) + QStringLiteral("\\right|_{x = ") + A(1) + u'}';
    }
    if ((name == u"seriessum" || name == u"partial") && n >= 1) {
        const QString limits = n >= 3 ? QStringLiteral("_{n = ") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return QStringLiteral("\\sum") + limits + u' ' + A(0);
    }
    if (name == u"fib" && n >= 1)
        return QStringLiteral("F_{") + A(0) + u'}';
    if (name == u"harmonic" && n >= 1)
        return QStringLiteral("H_{") + A(0) + u'}';
    if ((name == u"geomsum" || name == u"arithsum") && n >= 3)
        return QStringLiteral("S_{") + A(2) + u'}';
    if (name == u"binom" && n >= 3) {
        return QStringLiteral("\\binom{") + A(0) + QStringLiteral("}{") + A(1) + QStringLiteral("} ") + A(2)
            + QStringLiteral("^{") + A(1) + QStringLiteral("} (1 - ") + A(2) + QStringLiteral(")^{") + A(0)
            + QStringLiteral(" - ") + A(1) + u'}';
    }
    if (name == u"poisson" && n >= 2) {
        return QStringLiteral("\\frac{") + A(1) + QStringLiteral("^{") + A(0) + QStringLiteral("} e^{-") + A(1)
            + QStringLiteral("}}{") + A(0) + QStringLiteral("!}");
    }
    if ((name == u"normpdf" || name == u"normcdf") && n >= 3) {
        return (name == u"normpdf" ? QStringLiteral("\\varphi\\left(") : QStringLiteral("\\Phi\\left(")) + A(0)
            + QStringLiteral(";\\; \\mu = ") + A(1) + QStringLiteral(",\\; \\sigma = ") + A(2) + QStringLiteral("\\right)");
    }
    if (name == u"linsolve" && (n == 6 || n == 12)) {
        const int k = n == 6 ? 2 : 3;
        const QString variables[] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        QStringList rows;
        for (int row = 0; row < k; ++row) {
            QStringList terms;
            for (int j = 0; j < k; ++j)
                terms << A(row * (k + 1) + j) + u' ' + variables[j];
            rows << terms.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + A(row * (k + 1) + k);
        }
        return QStringLiteral("\\begin{cases}") + rows.join(QStringLiteral(" \\\\ ")) + QStringLiteral("\\end{cases}");
    }
    if ((name == u"dot" || name == u"cross" || name == u"vangle") && n >= 2 && n % 2 == 0) {
        const QString op = name == u"dot" ? QStringLiteral(" \\cdot ")
            : name == u"cross"            ? QStringLiteral(" \\times ")
                                          : QStringLiteral(" \\angle ");
        return paren(joined(0, n / 2)) + op + paren(joined(n / 2, n));
    }
    if (name == u"norm" && n >= 1)
        return QStringLiteral("\\left\\|") + all + QStringLiteral("\\right\\|");
    if (name == u"det" && n >= 1)
        return QStringLiteral("\\det") + paren(all);
    if (name == u"inv" && n >= 1)
        return paren(all) + QStringLiteral("^{-1}");
    if (name == u"ode" && n >= 1)
        return QStringLiteral("y' = ") + A(0);
    if ((name == u"sum" || name == u"prod") && n >= 1) {
        const QString limits = n >= 3 ? QStringLiteral("_{x = ") + A(1) + QStringLiteral("}^{") + A(2) + u'}' : QString();
        return (name == u"sum" ? QStringLiteral("\\sum") : QStringLiteral("\\prod")) + limits + u' ' + A(0);
    }
    if (name == u"limit" && n >= 1)
        return QStringLiteral("\\lim_{x \\to ") + (n >= 2 ? A(1) : QStringLiteral("0")) + QStringLiteral("} ") + A(0);
    if (name == u"sqrt" && n >= 1)
        return QStringLiteral("\\sqrt{") + A(0) + u'}';
    if (name == u"cbrt" && n >= 1)
        return QStringLiteral("\\sqrt[3]{") + A(0) + u'}';
    if (name == u"nroot" && n >= 2)
        return QStringLiteral("\\sqrt[") + A(1) + QStringLiteral("]{") + A(0) + u'}';
    if (name == u"abs" && n >= 1)
        return QStringLiteral("\\left|") + A(0) + QStringLiteral("\\right|");
    if (name == u"floor" && n >= 1)
        return QStringLiteral("\\left\\lfloor ") + A(0) + QStringLiteral(" \\right\\rfloor");
    if (name == u"ceil" && n >= 1)
        return QStringLiteral("\\left\\lceil ") + A(0) + QStringLiteral(" \\right\\rceil");
    if (name == u"fact" && n >= 1)
        return wrapIf(a[0], a[0].prec <= 9) + u'!';
    if (name == u"exp" && n >= 1)
        return QStringLiteral("e^{") + A(0) + u'}';
    if (name == u"pow" && n >= 2)
        return wrapIf(a[0], a[0].prec <= 9) + QStringLiteral("^{") + A(1) + u'}';
    if (name == u"log" && n >= 1)
        return QStringLiteral("\\log_{10}") + paren(A(0));
    if (name == u"log2" && n >= 1)
        return QStringLiteral("\\log_{2}") + paren(A(0));
    if (name == u"logb" && n >= 2)
        return QStringLiteral("\\log_{") + A(1) + u'}' + paren(A(0));
    if (name == u"gamma" && n >= 1)
        return QStringLiteral("\\Gamma") + paren(A(0));
    if (name == u"mod" && n >= 2)
        return A(0) + QStringLiteral(" \\bmod ") + wrapIf(a[1], a[1].prec < 2);
    if (name == u"hypot" && n >= 2)
        return QStringLiteral("\\sqrt{") + A(0) + QStringLiteral("^{2} + ") + A(1) + QStringLiteral("^{2}}");

    static const QHash<QString, QString> heads = {
        {QStringLiteral("sin"), QStringLiteral("\\sin")},     {QStringLiteral("cos"), QStringLiteral("\\cos")},
        {QStringLiteral("tan"), QStringLiteral("\\tan")},     {QStringLiteral("sec"), QStringLiteral("\\sec")},
        {QStringLiteral("csc"), QStringLiteral("\\csc")},     {QStringLiteral("cot"), QStringLiteral("\\cot")},
        {QStringLiteral("sinh"), QStringLiteral("\\sinh")},   {QStringLiteral("cosh"), QStringLiteral("\\cosh")},
        {QStringLiteral("tanh"), QStringLiteral("\\tanh")},   {QStringLiteral("asin"), QStringLiteral("\\arcsin")},
        {QStringLiteral("acos"), QStringLiteral("\\arccos")}, {QStringLiteral("atan"), QStringLiteral("\\arctan")},
        {QStringLiteral("ln"), QStringLiteral("\\ln")},       {QStringLiteral("min"), QStringLiteral("\\min")},
        {QStringLiteral("max"), QStringLiteral("\\max")},     {QStringLiteral("sign"), QStringLiteral("\\operatorname{sgn}")},
    };
    QString head;
    if (const auto it = heads.constFind(name); it != heads.constEnd())
        head = it.value();
    else if (characterCount(name) == 1)
        head = symbol(name);
    else
        head = QStringLiteral("\\operatorname{") + escapedName(name) + u'}';
    if (n == 0)
        return head;
    return head + paren(all);
}

}  // namespace tovrika
