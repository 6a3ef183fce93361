// Two-argument elementary functions, number theory and combinatorics, sequences and sums,
// complex arithmetic on separate parts, and polynomials.
#include "calculator/engine/BuiltinContext.h"
#include "calculator/engine/Complex.h"
#include "calculator/engine/Distributions.h"
#include "calculator/engine/EigenSolver.h"
#include "calculator/engine/MatrixMath.h"

#include <QHash>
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

} // namespace

std::optional<QString> callElementary(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usageTexts = {
        {QStringLiteral("pow"), QStringLiteral("⚠ pow(основание, степень)")},
        {QStringLiteral("logb"), QStringLiteral("⚠ logb(число, основание)")},
        {QStringLiteral("nroot"), QStringLiteral("⚠ nroot(число, степень)")},
        {QStringLiteral("atan2"), QStringLiteral("⚠ atan2(y, x)")},
        {QStringLiteral("hypot"), QStringLiteral("⚠ hypot(a, b)")},
        {QStringLiteral("mod"), QStringLiteral("⚠ mod(a, b)")},
        {QStringLiteral("gcd"), QStringLiteral("⚠ %1(a, b)")},
        {QStringLiteral("lcm"), QStringLiteral("⚠ %1(a, b)")},
        {QStringLiteral("comb"), QStringLiteral("⚠ %1(n, k)")},
        {QStringLiteral("perm"), QStringLiteral("⚠ %1(n, k)")},
        {QStringLiteral("fib"), QStringLiteral("⚠ fib(n), 0 ≤ n ≤ 90")},
        {QStringLiteral("harmonic"), QStringLiteral("⚠ harmonic(n)")},
        {QStringLiteral("geomsum"), QStringLiteral("⚠ geomsum(a1, q, n)")},
        {QStringLiteral("arithsum"), QStringLiteral("⚠ arithsum(a1, d, n)")},
        {QStringLiteral("npv"), QStringLiteral("⚠ npv(ставка, поток, поток, …)")},
        {QStringLiteral("csolve"), QStringLiteral("⚠ csolve(a,b,c) — a ≠ 0, корни ax²+bx+c=0")},
        {QStringLiteral("csqrt"), QStringLiteral("⚠ %1(Re, Im)")},
        {QStringLiteral("cexp"), QStringLiteral("⚠ %1(Re, Im)")},
        {QStringLiteral("clog"), QStringLiteral("⚠ %1(Re, Im)")},
        {QStringLiteral("csin"), QStringLiteral("⚠ %1(Re, Im)")},
        {QStringLiteral("ccos"), QStringLiteral("⚠ %1(Re, Im)")},
        {QStringLiteral("cpow"), QStringLiteral("⚠ cpow(Re_осн, Im_осн, Re_показ, Im_показ)")},
        {QStringLiteral("polyval"), QStringLiteral("⚠ polyval([c0,…,cn], x)")},
        {QStringLiteral("roots"), QStringLiteral("⚠ roots([c0,…,cn]) — старший коэффициент ≠ 0")},
        {QStringLiteral("polyfit"), QStringLiteral("⚠ polyfit(x1,y1,…,xn,yn, степень)")},
    };
    const auto found = BuiltinContext::usageText(usageTexts, name);
    if (!found) return std::nullopt;
    const QString& usage = *found;
    const auto fmt = [](double v) { return BuiltinContext::fmt(v); };
    const auto is = [&](const char* n) { return name == QLatin1String(n); };
    const auto text = [](const Matrix& m) { return BuiltinContext::matrixLiteralText(m); };

    if (is("polyval")) {
        if (args.size() != 2) return usage;
        const auto c = ctx.parseMatrixLiteral(args[0]);
        const auto x = c ? ctx.scalar(args[1]) : std::nullopt;
        if (!c || c->size() != 1 || !x) return usage;
        double p = 0;
        for (auto j = c->front().rbegin(); j != c->front().rend(); ++j)
            p = p * *x + *j;
        return ctx.answer(QStringLiteral("p(%1) = %2").arg(fmt(*x), fmt(p)), p);
    }

    if (is("roots")) {
        if (args.size() != 1) return usage;
        const auto c = ctx.parseMatrixLiteral(args[0]);
        if (!c || c->size() != 1 || c->front().size() < 2) return usage;
        if (c->front().size() > maxRootsDegree + 1)
            return BuiltinContext::capText(name, QStringLiteral("степень не больше %1").arg(maxRootsDegree));
        const auto companion = MatrixMath::companionMatrix(c->front());
        const auto result = companion ? EigenSolver::qrEigenvalues(*companion, 1000, 1e-9)
                                      : MatrixResult<EigenSolver::GeneralResult>(companion.error());
        if (!result) return QStringLiteral("⚠ не удалось найти корни");
        QString shown = QStringLiteral("roots = ") + text({result->values});
        if (result->complexPairs >= 1)
            shown +=
                QStringLiteral(" (%1 комплексно-сопряжённых пар не разрешено)").arg(result->complexPairs);
        if (result->values.empty()) return shown;
        return ctx.answer(shown, result->values.front());
    }

    const auto xs = ctx.numbers(args);

    if (is("polyfit")) {
        if (!xs || xs->size() <= 2) return usage;
        if ((xs->size() - 1) % 2 != 0)
            return QStringLiteral("⚠ polyfit — чётное число x,y плюс степень последним аргументом");
        const qsizetype points = (xs->size() - 1) / 2;
        const double degree = std::trunc(xs->back());
        if (!(degree >= 0 && degree < points))
            return QStringLiteral("⚠ polyfit — степень должна быть меньше числа точек");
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
        const auto c = normal && right ? MatrixMath::solve(*normal, *right)
                                       : MatrixResult<Matrix>(MatrixError::Kind::Singular);
        if (!c) return QStringLiteral("⚠ не удалось найти коэффициенты (точки коллинеарны?)");
        std::vector<double> row;
        for (const auto& r : *c)
            row.push_back(r.front());
        return ctx.answer(QStringLiteral("p = ") + text({row}), row.front());
    }

    if (is("npv")) {
        if (!xs || xs->size() < 2) return usage;
        const double rate = xs->front();
        double value = 0;
        for (qsizetype i = 1; i < xs->size(); ++i)
            value += (*xs)[i] / std::pow(1 + rate, static_cast<double>(i));
        return ctx.answer(QStringLiteral("NPV = ") + fmt(value), value);
    }

    if (is("csolve") || is("csqrt") || is("cexp") || is("clog") || is("csin") || is("ccos") || is("cpow")) {
        const qsizetype count = is("csolve") ? 3 : is("cpow") ? 4 : 2;
        if (!xs || xs->size() != count) return usage;
        const auto& v = *xs;
        Complex result;
        if (is("csolve")) {
            const double a = v[0], b = v[1], c = v[2];
            if (a == 0) return usage;
            const double d = -4 * a * c + b * b;
            const double modulus = std::sqrt(std::fabs(d)), angle = std::atan2(0.0, d) / 2;
            const Complex s{modulus * std::cos(angle), modulus * std::sin(angle)};
            const Complex x1 = (Complex{-b, 0} + s) / Complex{2 * a, 0};
            const Complex x2 = (Complex{-b, 0} - s) / Complex{2 * a, 0};
            return ctx.answer(QStringLiteral("x = [%1, %2]").arg(x1.fmt(), x2.fmt()), x1.re);
        }
        const double re = v[0], im = v[1];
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
        return ctx.answer(name + QStringLiteral(" = ") + result.fmt(), result.re);
    }

    // The rest read scalars in order: one for fib and harmonic, two or three for the others.
    const int needed = is("fib") || is("harmonic") ? 1 : is("geomsum") || is("arithsum") ? 3 : 2;
    std::vector<double> v;
    for (int i = 0; i < needed; ++i) {
        const auto value = i < args.size() ? ctx.scalar(args[i]) : std::nullopt;
        if (!value) return usage;
        v.push_back(*value);
    }
    const auto shownCount = [&](double n) { return fmt(std::trunc(n)); };

    if (is("pow")) {
        const double value = std::pow(v[0], v[1]);
        return ctx.answer(QStringLiteral("pow = ") + fmt(value), value);
    }
    if (is("logb")) {
        const double x = v[0], b = v[1];
        if (!(b > 0) || b == 1) return usage;
        const double value = std::log(x) / std::log(b);
        return ctx.answer(QStringLiteral("log_%1(%2) = %3").arg(fmt(b), fmt(x), fmt(value)), value);
    }
    if (is("nroot")) {
        const double x = v[0], n = v[1];
        if (n == 0) return usage;
        double value = 0;
        if (x < 0) {
            const double k = std::trunc(n);
            const bool odd = std::fmod(k, 2.0) != 0;
            value = odd ? -std::pow(-x, 1 / n) : std::pow(x, 1 / n);
        } else {
            value = std::pow(x, 1 / n);
        }
        return ctx.answer(QStringLiteral("nroot = ") + fmt(value), value);
    }
    if (is("atan2")) {
        const double value = std::atan2(v[0], v[1]);
        return ctx.answer(QStringLiteral("atan2 = ") + fmt(value), value);
    }
    if (is("hypot")) {
        const double value = std::hypot(v[0], v[1]);
        return ctx.answer(QStringLiteral("hypot = ") + fmt(value), value);
    }
    if (is("mod")) {
        if (v[1] == 0) return usage;
        const double value = std::fmod(v[0], v[1]);
        return ctx.answer(QStringLiteral("mod = ") + fmt(value), value);
    }
    if (is("gcd") || is("lcm")) {
        const double a = std::fabs(std::round(v[0])), b = std::fabs(std::round(v[1]));
        // Beyond 2^53 the arguments are no longer exact integers; such a result would be wrong.
        if (a > maxExactInteger || b > maxExactInteger)
            return BuiltinContext::capText(name, QStringLiteral("|a| и |b| не больше 2^53"));
        const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
        const std::uint64_t g = euclid(ua, ub);
        if (is("gcd"))
            return ctx.answer(QStringLiteral("НОД = ") + fmt(static_cast<double>(g)), static_cast<double>(g));
        const double l = g == 0 ? 0.0 : static_cast<double>(ub) * static_cast<double>(ua / g);
        return ctx.answer(QStringLiteral("НОК = ") + fmt(l), l);
    }
    if (is("comb") || is("perm")) {
        const double n = v[0], k = v[1];
        double logValue = Distributions::logGamma(n + 1) - Distributions::logGamma(n - k + 1);
        if (is("comb")) logValue -= Distributions::logGamma(k + 1);
        const double value = std::round(std::exp(logValue));
        return ctx.answer(
            (is("comb") ? QStringLiteral("C(n,k) = ") : QStringLiteral("A(n,k) = ")) + fmt(value), value);
    }
    if (is("fib")) {
        if (!(v[0] >= 0 && v[0] <= 90)) return usage;
        const int m = static_cast<int>(std::trunc(v[0]));
        double previous = 0, current = 0;
        for (int j = 1; j <= m; ++j) {
            const double next = j == 1 ? 1 : current + previous;
            previous = current;
            current = next;
        }
        return ctx.answer(QStringLiteral("F(%1) = %2").arg(m).arg(fmt(current)), current);
    }
    if (is("harmonic")) {
        if (!(v[0] >= 1)) return usage;
        if (std::trunc(v[0]) > maxHarmonicTerms)
            return BuiltinContext::capText(name,
                                           QStringLiteral("n не больше %1").arg(qint64(maxHarmonicTerms)));
        const int m = static_cast<int>(std::trunc(v[0]));
        double h = 0;
        for (int j = 1; j < m; ++j)
            h += 1.0 / j;
        h += 1.0 / m;
        return ctx.answer(QStringLiteral("H(%1) = %2").arg(m).arg(fmt(h)), h);
    }
    if (is("geomsum")) {
        const double a1 = v[0], q = v[1], n = v[2];
        const double value = std::fabs(q - 1) < 1e-12 ? a1 * n : (std::pow(q, n) - 1) * a1 / (q - 1);
        return ctx.answer(QStringLiteral("S(%1) = %2").arg(shownCount(n), fmt(value)), value);
    }
    // arithsum
    const double a1 = v[0], d = v[1], n = v[2];
    const double value = ((n - 1) * d + 2 * a1) * n * 0.5;
    return ctx.answer(QStringLiteral("S(%1) = %2").arg(shownCount(n), fmt(value)), value);
}

} // namespace tovrika
