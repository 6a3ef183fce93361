#include "calculator/engine/ComplexEvaluator.h"

#include <QVarLengthArray>
#include <cmath>

namespace tovrika {

ComplexEvaluator::ComplexEvaluator(QMap<QString, double> v) : vars(std::move(v)) {}

EvalResult<Complex> ComplexEvaluator::evaluate(const QString& text, ExprPtr* read, qsizetype offset) {
    std::vector<ExprPtr> leaves;
    ExprParser parser(text, ExprDialect::complex(), offset);
    const ExprPtr tree = parser.parseAll();
    if (read) *read = tree;
    failure_.reset();
    Complex value;
    if (tree) {
        if (!walk(*tree, value)) return failure_.value_or(EvalFailure::parse(tree->range));
        return value;
    }
    // Text that does not parse fails where a reader computing as it reads would stop first.
    ExprParser again(text, ExprDialect::complex(), offset);
    again.recordLeaves(&leaves);
    again.parseAll();
    for (const ExprPtr& leaf : leaves) {
        if (!walk(*leaf, value)) return *failure_;
    }
    return EvalFailure::parse(parser.errorRange());
}

bool ComplexEvaluator::name(const ExprNode& node, Complex& out) {
    const QString name = node.text.toString();
    if ((name == u"i" || name == u"j") && !vars.contains(name)) {
        out = {0, 1};
        return true;
    }
    if (name == u"pi") {
        out = {3.141592653589793, 0};
        return true;
    }
    if (name == u"e") {
        out = {2.718281828459045, 0};
        return true;
    }
    const auto it = vars.constFind(name);
    if (it == vars.constEnd()) {
        failure_ = EvalFailure::undefined(name, node.range);
        return false;
    }
    out = {it.value(), 0};
    return true;
}

bool ComplexEvaluator::walk(const ExprNode& node, Complex& out) {
    using Kind = ExprNode::Kind;
    switch (node.kind) {
    case Kind::Num: {
        const bool imaginary = node.text.endsWith(u'i') || node.text.endsWith(u'j');
        const auto value = ExpressionCharacters::readDecimal(imaginary ? QStringView(node.text).chopped(1)
                                                                       : QStringView(node.text));
        if (!value) break;
        out = imaginary ? Complex{0, *value} : Complex{*value, 0};
        return true;
    }
    case Kind::Ident:
        return name(node, out);
    case Kind::Call: {
        Complex arg;
        if (node.children.size() != 1) break;
        if (!walk(*node.children[0], arg)) return false;
        const auto value = apply(node.text, arg);
        if (!value) break;
        out = *value;
        return true;
    }
    case Kind::Neg:
        if (!walk(*node.children[0], out)) return false;
        out = -out;
        return true;
    case Kind::Binary: {
        // Chains of operators lean left: walk the left spine without recursing on it.
        QVarLengthArray<const ExprNode*, 32> spine;
        const ExprNode* n = &node;
        while (n->kind == Kind::Binary) {
            spine.push_back(n);
            n = n->children[0];
        }
        if (!walk(*n, out)) return false;
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            Complex rhs;
            if (!walk(*(*it)->children[1], rhs)) return false;
            switch ((*it)->op.unicode()) {
            case u'+':
                out = out + rhs;
                break;
            case u'-':
                out = out - rhs;
                break;
            case u'*':
                out = out * rhs;
                break;
            case u'/':
                out = out / rhs;
                break;
            case u'^':
                out = Complex::pow(out, rhs);
                break;
            default:
                failure_ = EvalFailure::parse((*it)->range);
                return false;
            }
        }
        return true;
    }
    case Kind::Matrix:
    case Kind::Not:
        break;
    }
    failure_ = EvalFailure::parse(node.range);
    return false;
}

std::optional<Complex> ComplexEvaluator::apply(QStringView name, Complex z) {
    return apply(complexFunction(name), z);
}

std::optional<Complex> ComplexEvaluator::apply(ComplexFunction f, Complex z) {
    using F = ComplexFunction;
    const double r = z.abs();
    const double theta = z.arg();
    switch (f) {
    case F::Abs:
        return Complex{r, 0};
    case F::Arg:
        return Complex{theta, 0};
    case F::Re:
        return Complex{z.re, 0};
    case F::Im:
        return Complex{z.im, 0};
    case F::Conj:
        return Complex{z.re, -z.im};
    case F::Sqrt:
        return Complex{std::sqrt(r) * std::cos(theta / 2), std::sqrt(r) * std::sin(theta / 2)};
    case F::Exp:
        return Complex{std::exp(z.re) * std::cos(z.im), std::exp(z.re) * std::sin(z.im)};
    case F::Log:
        return Complex{std::log(r), theta};
    case F::Sin:
        return Complex{std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
    case F::Cos:
        return Complex{std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
    case F::None:
        break;
    }
    return std::nullopt;
}

} // namespace tovrika
