#include "calculator/engine/ComplexEvaluator.h"

#include <cmath>

namespace tovrika {

namespace {
// Counts one level of recursion for as long as it lives.
struct NestingGuard {
    int& depth;
    explicit NestingGuard(int& d) : depth(++d) {}
    ~NestingGuard() { --depth; }
};
} // namespace

ComplexEvaluator::ComplexEvaluator(QMap<QString, double> v) : vars(std::move(v)) {}

EvalResult<Complex> ComplexEvaluator::evaluate(const QString& text) {
    QString t = text;
    t.remove(u' ');
    s = ExpressionCharacters(t);
    i = 0;
    m_nesting = 0;
    m_failure.reset();
    Complex value;
    if (!expr(value)) return m_failure.value_or(EvalFailure::parse());
    if (i != s.size()) return EvalFailure::parse();
    return value;
}

bool ComplexEvaluator::expr(Complex& out) {
    if (!term(out)) return false;
    for (;;) {
        const bool plus = eat('+');
        if (!plus && !eat('-')) return true;
        Complex rhs;
        if (!term(rhs)) return false;
        out = plus ? out + rhs : out - rhs;
    }
}

bool ComplexEvaluator::term(Complex& out) {
    if (!unary(out)) return false;
    for (;;) {
        const bool times = eat('*');
        if (!times && !eat('/')) return true;
        Complex rhs;
        if (!unary(rhs)) return false;
        out = times ? out * rhs : out / rhs;
    }
}

bool ComplexEvaluator::unary(Complex& out) {
    NestingGuard guard(m_nesting);
    if (m_nesting > kMaxNesting) return fail(EvalFailure::parse());
    if (eat('-')) {
        if (!unary(out)) return false;
        out = -out;
        return true;
    }
    if (eat('+')) return unary(out);
    if (!primary(out)) return false;
    if (eat('^')) {
        Complex exponent;
        if (!unary(exponent)) return false;
        out = Complex::pow(out, exponent);
    }
    return true;
}

bool ComplexEvaluator::primary(Complex& out) {
    if (i >= s.size()) return fail(EvalFailure::parse());
    if (eat('(')) {
        NestingGuard guard(m_nesting);
        if (m_nesting > kMaxNesting) return fail(EvalFailure::parse());
        if (!expr(out)) return false;
        return eat(')') || fail(EvalFailure::parse());
    }
    if (s.isLetter(i)) {
        const qsizetype start = i;
        while (s.isLetter(i) || s.isNumeric(i))
            ++i;
        const QString name = s.mid(start, i);
        if ((name == u"i" || name == u"j") && !vars.contains(name)) {
            out = {0, 1};
            return true;
        }
        if (name == u"pi") {
            out = {3.141592653589793, 0};
            return true;
        }
        if (name == u"e" && !s.is(i, '(')) {
            out = {2.718281828459045, 0};
            return true;
        }
        if (eat('(')) {
            NestingGuard guard(m_nesting);
            if (m_nesting > kMaxNesting) return fail(EvalFailure::parse());
            Complex arg;
            if (!expr(arg)) return false;
            if (!eat(')')) return fail(EvalFailure::parse());
            const auto value = apply(name, arg);
            if (!value) return fail(EvalFailure::parse());
            out = *value;
            return true;
        }
        const auto it = vars.constFind(name);
        if (it == vars.constEnd()) return fail(EvalFailure::undefined(name));
        out = {it.value(), 0};
        return true;
    }
    const qsizetype start = i;
    while (s.isNumeric(i) || s.is(i, '.'))
        ++i;
    const auto value = ExpressionCharacters::readDecimal(s.mid(start, i));
    if (!value) return fail(EvalFailure::parse());
    if (eat('i') || eat('j'))
        out = {0, *value};
    else
        out = {*value, 0};
    return true;
}

std::optional<Complex> ComplexEvaluator::apply(QStringView name, Complex z) {
    const double r = z.abs();
    const double theta = z.arg();
    if (name == u"abs") return Complex{r, 0};
    if (name == u"arg") return Complex{theta, 0};
    if (name == u"re") return Complex{z.re, 0};
    if (name == u"im") return Complex{z.im, 0};
    if (name == u"conj") return Complex{z.re, -z.im};
    if (name == u"sqrt")
        return Complex{std::sqrt(r) * std::cos(theta / 2), std::sqrt(r) * std::sin(theta / 2)};
    if (name == u"exp") return Complex{std::exp(z.re) * std::cos(z.im), std::exp(z.re) * std::sin(z.im)};
    if (name == u"log" || name == u"ln") return Complex{std::log(r), theta};
    if (name == u"sin") return Complex{std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
    if (name == u"cos") return Complex{std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
    return std::nullopt;
}

} // namespace tovrika
