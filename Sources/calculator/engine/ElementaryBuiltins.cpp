// Two-argument elementary functions, number theory and combinatorics, sequences and sums,
// complex arithmetic on separate parts, and polynomials.
#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/Complex.h"
#include "calculator/engine/Distributions.h"
#include "calculator/engine/EigenSolver.h"
#include "calculator/engine/MatrixMath.h"

#include <cmath>
#include <cstdint>

namespace tovrika {

namespace {

// Harmonic numbers are summed term by term; past this many terms the usage text answers.
constexpr double maxHarmonicTerms = 1000000;
// The largest polynomial degree whose roots are searched (the companion matrix's order), as for eig.
constexpr std::size_t maxRootsDegree = 30;
// Whole numbers of gcd and lcm are exact below this.
constexpr double maxExactInteger = 9007199254740992.0; // 2^53

std::uint64_t euclid(std::uint64_t u, std::uint64_t v) {
    while (v != 0) {
        const std::uint64_t r = u % v;
        u = v;
        v = r;
    }
    return u;
}

QString fmt(double v) {
    return BuiltinContext::fmt(v);
}

QString text(const Matrix& m) {
    return BuiltinContext::matrixLiteralText(m);
}

BuiltinAnswer polyval(const BuiltinCall& c) {
    if (c.args.size() != 2) return c.fail();
    const auto coefficients = c.ctx.parseMatrixLiteral(c.args[0]);
    const auto x = coefficients ? c.ctx.scalar(c.args[1]) : std::nullopt;
    if (!coefficients || coefficients->size() != 1 || !x) return c.fail();
    double p = 0;
    for (auto j = coefficients->front().rbegin(); j != coefficients->front().rend(); ++j)
        p = p * *x + *j;
    return c.ctx.answer(QStringLiteral("p(%1) = %2").arg(fmt(*x), fmt(p)), p);
}

BuiltinAnswer roots(const BuiltinCall& c) {
    if (c.args.size() != 1) return c.fail();
    const auto coefficients = c.ctx.parseMatrixLiteral(c.args[0]);
    if (!coefficients || coefficients->size() != 1 || coefficients->front().size() < 2) return c.fail();
    if (coefficients->front().size() > maxRootsDegree + 1)
        return BuiltinContext::capText(c.name, builtinText("degree at most %1").arg(maxRootsDegree));
    const auto companion = MatrixMath::companionMatrix(coefficients->front());
    const auto result = companion ? EigenSolver::qrEigenvalues(*companion, 1000, 1e-9)
                                  : MatrixResult<EigenSolver::GeneralResult>(companion.error());
    if (!result) return BuiltinAnswer::failure(builtinText("⚠ the roots could not be found"));
    QString shown = QStringLiteral("roots = ") + text({result->values});
    if (result->complexPairs >= 1)
        shown += builtinText(" (%1 complex conjugate pairs not resolved)").arg(result->complexPairs);
    if (result->values.empty()) return BuiltinAnswer::shown(shown);
    return c.ctx.answer(shown, result->values.front());
}

BuiltinAnswer polyfit(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() <= 2) return c.fail();
    if ((xs->size() - 1) % 2 != 0)
        return BuiltinAnswer::failure(
            builtinText("⚠ polyfit — an even count of x,y and the degree as the last argument"));
    const qsizetype points = (xs->size() - 1) / 2;
    const double degree = std::trunc(xs->back());
    if (!(degree >= 0 && degree < points))
        return BuiltinAnswer::failure(
            builtinText("⚠ polyfit — the degree must be less than the number of points"));
    const int m = static_cast<int>(degree);
    Matrix a, y;
    for (qsizetype i = 0; i < points; ++i) {
        std::vector<double> row;
        for (int j = 0; j <= m; ++j)
            row.push_back(std::pow((*xs)[2 * i], j));
        a.push_back(std::move(row));
        y.push_back({(*xs)[2 * i + 1]});
    }
    const Matrix at = MatrixMath::transpose(a);
    const auto normal = MatrixMath::multiply(at, a);
    const auto right = MatrixMath::multiply(at, y);
    const auto coefficients = normal && right ? MatrixMath::solve(*normal, *right)
                                              : MatrixResult<Matrix>(MatrixError::Kind::Singular);
    if (!coefficients)
        return BuiltinAnswer::failure(
            builtinText("⚠ the coefficients could not be found (are the points collinear?)"));
    std::vector<double> row;
    for (const auto& r : *coefficients)
        row.push_back(r.front());
    return c.ctx.answer(QStringLiteral("p = "), Matrix{row}, row.front());
}

BuiltinAnswer npv(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() < 2) return c.fail();
    const double rate = xs->front();
    double value = 0;
    for (qsizetype i = 1; i < xs->size(); ++i)
        value += (*xs)[i] / std::pow(1 + rate, static_cast<double>(i));
    return c.ctx.answer(QStringLiteral("NPV = ") + fmt(value), value);
}

BuiltinAnswer csolve(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() != 3) return c.fail();
    const double a = (*xs)[0], b = (*xs)[1], cc = (*xs)[2];
    if (a == 0) return c.fail();
    const double d = -4 * a * cc + b * b;
    const double modulus = std::sqrt(std::fabs(d)), angle = std::atan2(0.0, d) / 2;
    const Complex s{modulus * std::cos(angle), modulus * std::sin(angle)};
    const Complex x1 = (Complex{-b, 0} + s) / Complex{2 * a, 0};
    const Complex x2 = (Complex{-b, 0} - s) / Complex{2 * a, 0};
    return c.ctx.answer(QStringLiteral("x = [%1, %2]").arg(x1.fmt(), x2.fmt()), x1.re);
}

// csqrt, cexp, clog, csin and ccos of (Re, Im); cpow of two complex numbers.
BuiltinAnswer complexFunction(const BuiltinCall& c) {
    const auto is = [&](const char* n) { return c.name == QLatin1String(n); };
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() != (is("cpow") ? 4 : 2)) return c.fail();
    const auto& v = *xs;
    const double re = v[0], im = v[1];
    Complex result;
    if (is("csqrt")) {
        const double modulus = std::sqrt(std::sqrt(re * re + im * im)), angle = std::atan2(im, re) / 2;
        result = {modulus * std::cos(angle), modulus * std::sin(angle)};
    } else if (is("cexp")) {
        result = {std::exp(re) * std::cos(im), std::exp(re) * std::sin(im)};
    } else if (is("clog")) {
        result = {std::log(std::sqrt(re * re + im * im)), std::atan2(im, re)};
    } else if (is("csin")) {
        result = {std::sin(re) * std::cosh(im), std::cos(re) * std::sinh(im)};
    } else if (is("ccos")) {
        result = {std::cos(re) * std::cosh(im), -std::sin(re) * std::sinh(im)};
    } else {
        result = Complex::pow({re, im}, {v[2], v[3]});
    }
    return c.ctx.answer(c.name + QStringLiteral(" = ") + result.fmt(), result.re);
}

BuiltinAnswer power(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double value = std::pow((*v)[0], (*v)[1]);
    return c.ctx.answer(QStringLiteral("pow = ") + fmt(value), value);
}

BuiltinAnswer logBase(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double x = (*v)[0], b = (*v)[1];
    if (!(b > 0) || b == 1) return c.fail();
    const double value = std::log(x) / std::log(b);
    return c.ctx.answer(QStringLiteral("log_%1(%2) = %3").arg(fmt(b), fmt(x), fmt(value)), value);
}

BuiltinAnswer nroot(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double x = (*v)[0], n = (*v)[1];
    if (n == 0) return c.fail();
    double value = 0;
    if (x < 0) {
        const double k = std::trunc(n);
        const bool odd = std::fmod(k, 2.0) != 0;
        value = odd ? -std::pow(-x, 1 / n) : std::pow(x, 1 / n);
    } else {
        value = std::pow(x, 1 / n);
    }
    return c.ctx.answer(QStringLiteral("nroot = ") + fmt(value), value);
}

BuiltinAnswer arcTangent2(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double value = std::atan2((*v)[0], (*v)[1]);
    return c.ctx.answer(QStringLiteral("atan2 = ") + fmt(value), value);
}

BuiltinAnswer hypotenuse(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double value = std::hypot((*v)[0], (*v)[1]);
    return c.ctx.answer(QStringLiteral("hypot = ") + fmt(value), value);
}

BuiltinAnswer modulo(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v || (*v)[1] == 0) return c.fail();
    const double value = std::fmod((*v)[0], (*v)[1]);
    return c.ctx.answer(QStringLiteral("mod = ") + fmt(value), value);
}

// gcd and lcm of two rounded whole numbers.
BuiltinAnswer gcdLcm(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double a = std::fabs(std::round((*v)[0])), b = std::fabs(std::round((*v)[1]));
    // Beyond 2^53 the arguments are no longer exact integers; such a result would be wrong.
    if (a > maxExactInteger || b > maxExactInteger)
        return BuiltinContext::capText(c.name, builtinText("|a| and |b| at most 2^53"));
    const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    const std::uint64_t g = euclid(ua, ub);
    if (c.name == QLatin1String("gcd"))
        return c.ctx.answer(builtinText("gcd = ") + fmt(static_cast<double>(g)), static_cast<double>(g));
    const double l = g == 0 ? 0.0 : static_cast<double>(ub) * static_cast<double>(ua / g);
    return c.ctx.answer(builtinText("lcm = ") + fmt(l), l);
}

// comb and perm through the logarithm of the gamma function.
BuiltinAnswer combinations(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const bool comb = c.name == QLatin1String("comb");
    const double n = (*v)[0], k = (*v)[1];
    double logValue = Distributions::logGamma(n + 1) - Distributions::logGamma(n - k + 1);
    if (comb) logValue -= Distributions::logGamma(k + 1);
    const double value = std::round(std::exp(logValue));
    return c.ctx.answer((comb ? QStringLiteral("C(n,k) = ") : QStringLiteral("A(n,k) = ")) + fmt(value),
                        value);
}

BuiltinAnswer fib(const BuiltinCall& c) {
    const auto v = c.scalars(1);
    if (!v || !((*v)[0] >= 0 && (*v)[0] <= 90)) return c.fail();
    const int m = static_cast<int>(std::trunc((*v)[0]));
    double previous = 0, current = 0;
    for (int j = 1; j <= m; ++j) {
        const double next = j == 1 ? 1 : current + previous;
        previous = current;
        current = next;
    }
    return c.ctx.answer(QStringLiteral("F(%1) = %2").arg(m).arg(fmt(current)), current);
}

BuiltinAnswer harmonic(const BuiltinCall& c) {
    const auto v = c.scalars(1);
    if (!v || !((*v)[0] >= 1)) return c.fail();
    if (std::trunc((*v)[0]) > maxHarmonicTerms)
        return BuiltinContext::capText(c.name, builtinText("n at most %1").arg(qint64(maxHarmonicTerms)));
    const int m = static_cast<int>(std::trunc((*v)[0]));
    double h = 0;
    for (int j = 1; j < m; ++j)
        h += 1.0 / j;
    h += 1.0 / m;
    return c.ctx.answer(QStringLiteral("H(%1) = %2").arg(m).arg(fmt(h)), h);
}

BuiltinAnswer geomsum(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double a1 = (*v)[0], q = (*v)[1], n = (*v)[2];
    const double value = std::fabs(q - 1) < 1e-12 ? a1 * n : (std::pow(q, n) - 1) * a1 / (q - 1);
    return c.ctx.answer(QStringLiteral("S(%1) = %2").arg(fmt(std::trunc(n)), fmt(value)), value);
}

BuiltinAnswer arithsum(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double a1 = (*v)[0], d = (*v)[1], n = (*v)[2];
    const double value = ((n - 1) * d + 2 * a1) * n * 0.5;
    return c.ctx.answer(QStringLiteral("S(%1) = %2").arg(fmt(std::trunc(n)), fmt(value)), value);
}

} // namespace

const BuiltinTable& elementaryBuiltins() {
    const char* complexPart = "⚠ %1(Re, Im)";
    static const BuiltinTable table = {
        {QStringLiteral("pow"), QT_TRANSLATE_NOOP("Builtins", "⚠ pow(base, exponent)"), &power},
        {QStringLiteral("logb"), QT_TRANSLATE_NOOP("Builtins", "⚠ logb(number, base)"), &logBase},
        {QStringLiteral("nroot"), QT_TRANSLATE_NOOP("Builtins", "⚠ nroot(number, degree)"), &nroot},
        {QStringLiteral("atan2"), "⚠ atan2(y, x)", &arcTangent2},
        {QStringLiteral("hypot"), "⚠ hypot(a, b)", &hypotenuse},
        {QStringLiteral("mod"), "⚠ mod(a, b)", &modulo},
        {QStringLiteral("gcd"), "⚠ %1(a, b)", &gcdLcm},
        {QStringLiteral("lcm"), "⚠ %1(a, b)", &gcdLcm},
        {QStringLiteral("comb"), "⚠ %1(n, k)", &combinations},
        {QStringLiteral("perm"), "⚠ %1(n, k)", &combinations},
        {QStringLiteral("fib"), "⚠ fib(n), 0 ≤ n ≤ 90", &fib},
        {QStringLiteral("harmonic"), "⚠ harmonic(n)", &harmonic},
        {QStringLiteral("geomsum"), "⚠ geomsum(a1, q, n)", &geomsum},
        {QStringLiteral("arithsum"), "⚠ arithsum(a1, d, n)", &arithsum},
        {QStringLiteral("npv"), QT_TRANSLATE_NOOP("Builtins", "⚠ npv(rate, flow, flow, …)"), &npv},
        {QStringLiteral("csolve"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ csolve(a,b,c) — a ≠ 0, roots of ax²+bx+c=0"), &csolve},
        {QStringLiteral("csqrt"), complexPart, &complexFunction},
        {QStringLiteral("cexp"), complexPart, &complexFunction},
        {QStringLiteral("clog"), complexPart, &complexFunction},
        {QStringLiteral("csin"), complexPart, &complexFunction},
        {QStringLiteral("ccos"), complexPart, &complexFunction},
        {QStringLiteral("cpow"), QT_TRANSLATE_NOOP("Builtins", "⚠ cpow(Re_base, Im_base, Re_exp, Im_exp)"),
         &complexFunction},
        {QStringLiteral("polyval"), "⚠ polyval([c0,…,cn], x)", &polyval},
        {QStringLiteral("roots"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ roots([c0,…,cn]) — leading coefficient ≠ 0"), &roots},
        {QStringLiteral("polyfit"), QT_TRANSLATE_NOOP("Builtins", "⚠ polyfit(x1,y1,…,xn,yn, degree)"),
         &polyfit},
    };
    return table;
}

} // namespace tovrika
