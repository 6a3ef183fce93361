// Statistics and probability: descriptive statistics, two series, distributions,
// expectation and Bayes' rule.
#include "calculator/engine/BuiltinContext.h"
#include "calculator/engine/Distributions.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tovrika {

namespace {

double sumOf(const QList<double>& xs) {
    double s = 0;
    for (double x : xs)
        s += x;
    return s;
}

double sampleVariance(const QList<double>& xs) {
    if (xs.size() < 2) return 0;
    const double mean = sumOf(xs) / xs.size();
    double s = 0;
    for (double x : xs)
        s += (x - mean) * (x - mean);
    return s / (xs.size() - 1);
}

} // namespace

std::optional<QString> callStatistics(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usageTexts = {
        {QStringLiteral("mean"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("avg"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("median"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("std"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("variance"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("min"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("max"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("range"), QStringLiteral("⚠ %1(число, число, …)")},
        {QStringLiteral("covar"), QStringLiteral("⚠ %1(x1,…,xn, y1,…,yn) — два ряда одинаковой длины")},
        {QStringLiteral("corr"), QStringLiteral("⚠ %1(x1,…,xn, y1,…,yn) — два ряда одинаковой длины")},
        {QStringLiteral("zscore"), QStringLiteral("⚠ zscore(x, μ, σ)")},
        {QStringLiteral("binom"), QStringLiteral("⚠ %1(n, k, p) — испытаний, успехов, вероятность")},
        {QStringLiteral("binomcdf"), QStringLiteral("⚠ %1(n, k, p) — испытаний, успехов, вероятность")},
        {QStringLiteral("poisson"), QStringLiteral("⚠ %1(k, λ)")},
        {QStringLiteral("poissoncdf"), QStringLiteral("⚠ %1(k, λ)")},
        {QStringLiteral("normpdf"), QStringLiteral("⚠ %1(x, μ, σ)")},
        {QStringLiteral("normcdf"), QStringLiteral("⚠ %1(x, μ, σ)")},
        {QStringLiteral("norminv"), QStringLiteral("⚠ norminv(p, μ, σ) — 0 < p < 1")},
        {QStringLiteral("expon"), QStringLiteral("⚠ expon(x, λ)")},
        {QStringLiteral("uniformpdf"), QStringLiteral("⚠ %1(x, a, b) — a < b")},
        {QStringLiteral("uniformcdf"), QStringLiteral("⚠ %1(x, a, b) — a < b")},
        {QStringLiteral("chi2pdf"), QStringLiteral("⚠ %1(x, df)")},
        {QStringLiteral("chi2cdf"), QStringLiteral("⚠ %1(x, df)")},
        {QStringLiteral("tpdf"), QStringLiteral("⚠ %1(x, df)")},
        {QStringLiteral("tcdf"), QStringLiteral("⚠ %1(x, df)")},
        {QStringLiteral("bayes"), QStringLiteral("⚠ bayes(P(A), P(B|A), P(B|¬A))")},
        {QStringLiteral("expect"), QStringLiteral("⚠ expect(x1,p1,x2,p2,…) — пары «значение, вероятность»")},
    };
    const auto found = BuiltinContext::usageText(usageTexts, name);
    if (!found) return std::nullopt;
    const QString& usage = *found;
    const auto fmt = [](double v) { return BuiltinContext::fmt(v); };
    const auto is = [&](const char* n) { return name == QLatin1String(n); };

    // Descriptive statistics over a number list.
    if (is("mean") || is("avg") || is("median") || is("std") || is("variance") || is("min") || is("max") ||
        is("range")) {
        const auto xs = ctx.numbers(args);
        if (!xs || xs->isEmpty()) return usage;
        const auto [lo, hi] = std::minmax_element(xs->cbegin(), xs->cend());
        if (is("mean") || is("avg")) {
            const double v = sumOf(*xs) / xs->size();
            return ctx.answer(QStringLiteral("среднее = ") + fmt(v), v);
        }
        if (is("median")) {
            QList<double> sorted = *xs;
            std::sort(sorted.begin(), sorted.end());
            const qsizetype n = sorted.size();
            const double v = n % 2 ? sorted[n / 2] : (sorted[n / 2] + sorted[n / 2 - 1]) * 0.5;
            return ctx.answer(QStringLiteral("медиана = ") + fmt(v), v);
        }
        if (is("std")) {
            const double v = std::sqrt(sampleVariance(*xs));
            return ctx.answer(QStringLiteral("σ = ") + fmt(v), v);
        }
        if (is("variance")) {
            const double v = sampleVariance(*xs);
            return ctx.answer(QStringLiteral("дисперсия = ") + fmt(v), v);
        }
        if (is("min")) return ctx.answer(QStringLiteral("min = ") + fmt(*lo), *lo);
        if (is("max")) return ctx.answer(QStringLiteral("max = ") + fmt(*hi), *hi);
        return ctx.answer(QStringLiteral("размах = ") + fmt(*hi - *lo), *hi - *lo);
    }

    if (is("covar") || is("corr")) {
        const auto xs = ctx.numbers(args);
        if (!xs || xs->size() < 4 || xs->size() % 2 != 0) return usage;
        const qsizetype n = xs->size() / 2;
        const QList<double> x = xs->mid(0, n), y = xs->mid(n);
        const double mx = sumOf(x) / n, my = sumOf(y) / n;
        double cov = 0, vx = 0, vy = 0;
        for (qsizetype i = 0; i < n; ++i)
            cov += (y[i] - my) * (x[i] - mx);
        cov /= n;
        if (is("covar")) return ctx.answer(QStringLiteral("cov = ") + fmt(cov), cov);
        for (qsizetype i = 0; i < n; ++i)
            vx += (x[i] - mx) * (x[i] - mx);
        for (qsizetype i = 0; i < n; ++i)
            vy += (y[i] - my) * (y[i] - my);
        vx /= n;
        vy /= n;
        if (!(vx > 0 && vy > 0)) return QStringLiteral("⚠ ряд без разброса");
        const double r = cov / (std::sqrt(vy) * std::sqrt(vx));
        return ctx.answer(QStringLiteral("r = ") + fmt(r), r);
    }

    if (is("expect")) {
        const auto xs = ctx.numbers(args);
        if (!xs || xs->size() < 2 || xs->size() % 2 != 0) return usage;
        double s = 0, e = 0;
        for (qsizetype i = 0; i + 1 < xs->size(); i += 2) {
            s += (*xs)[i + 1];
            e += (*xs)[i] * (*xs)[i + 1];
        }
        if (!(std::fabs(s - 1) < 1e-6))
            return QStringLiteral("⚠ вероятности должны суммироваться в 1 (сейчас %1)").arg(fmt(s));
        double d = 0;
        for (qsizetype i = 0; i + 1 < xs->size(); i += 2)
            d += (*xs)[i + 1] * ((*xs)[i] - e) * ((*xs)[i] - e);
        return ctx.answer(QStringLiteral("[E, D] = ") + BuiltinContext::matrixLiteralText({{e, d}}), e);
    }

    // The rest read a fixed number of scalars in order.
    const int needed = is("poisson") || is("poissoncdf") || is("expon") || is("chi2pdf") || is("chi2cdf") ||
                               is("tpdf") || is("tcdf")
                           ? 2
                           : 3;
    std::vector<double> v;
    for (int i = 0; i < needed; ++i) {
        const auto value = i < args.size() ? ctx.scalar(args[i]) : std::nullopt;
        if (!value) return usage;
        v.push_back(*value);
    }
    const auto probabilityAt = [&](const QString& shown, double value) {
        return ctx.answer(QStringLiteral("P(X ≤ %1) = %2").arg(shown, fmt(value)), value);
    };
    const auto densityAt = [&](double x, double value) {
        return ctx.answer(QStringLiteral("f(%1) = %2").arg(fmt(x), fmt(value)), value);
    };

    if (is("zscore")) {
        if (!(v[2] > 0)) return usage;
        const double z = (v[0] - v[1]) / v[2];
        return ctx.answer(QStringLiteral("z = ") + fmt(z), z);
    }
    if (is("binom") || is("binomcdf")) {
        const double n = v[0], k = std::trunc(v[1]), p = v[2];
        if (!(p >= 0 && p <= 1)) return usage;
        if (is("binom")) {
            const double value = Distributions::binomialPmf(n, k, p);
            return ctx.answer(QStringLiteral("P(X = %1) = %2").arg(fmt(k), fmt(value)), value);
        }
        const auto value = Distributions::binomialCdf(n, k, p);
        if (!value)
            return BuiltinContext::capText(
                name,
                QStringLiteral("k не больше %1 при нецелом n").arg(qint64(Distributions::maxTerms) - 1));
        return probabilityAt(fmt(k), *value);
    }
    if (is("poisson") || is("poissoncdf")) {
        const double k = std::trunc(v[0]), lambda = v[1];
        if (!(lambda >= 0)) return usage;
        if (is("poisson")) {
            const double value = Distributions::poissonPmf(k, lambda);
            return ctx.answer(QStringLiteral("P(X = %1) = %2").arg(fmt(k), fmt(value)), value);
        }
        return probabilityAt(fmt(k), Distributions::poissonCdf(k, lambda));
    }
    if (is("normpdf") || is("normcdf")) {
        if (!(v[2] > 0)) return usage;
        if (is("normpdf")) return densityAt(v[0], Distributions::normalPdf(v[0], v[1], v[2]));
        return probabilityAt(fmt(v[0]), Distributions::normalCdf(v[0], v[1], v[2]));
    }
    if (is("norminv")) {
        const double p = v[0], mu = v[1], sigma = v[2];
        if (!(p > 0 && p < 1 && sigma > 0)) return usage;
        const auto x =
            BuiltinContext::bisect([&](double t) { return Distributions::normalCdf(t, mu, sigma) - p; },
                                   mu - 10 * sigma, mu + 10 * sigma);
        if (!x) return QStringLiteral("⚠ не удалось найти квантиль");
        return ctx.answer(QStringLiteral("x = ") + fmt(*x), *x);
    }
    if (is("expon")) {
        if (!(v[1] > 0)) return usage;
        return probabilityAt(fmt(v[0]), 1 - std::exp(-v[1] * std::max(0.0, v[0])));
    }
    if (is("uniformpdf") || is("uniformcdf")) {
        const double x = v[0], a = v[1], b = v[2];
        if (!(b > a)) return usage;
        if (is("uniformpdf")) return densityAt(x, x >= a && x <= b ? 1 / (b - a) : 0.0);
        return probabilityAt(fmt(x), std::max(0.0, std::min(1.0, (x - a) / (b - a))));
    }
    if (is("chi2pdf") || is("chi2cdf")) {
        if (!(v[1] > 0)) return usage;
        if (is("chi2pdf")) return densityAt(v[0], Distributions::chiSquaredPdf(v[0], v[1]));
        return probabilityAt(fmt(v[0]), Distributions::chiSquaredCdf(v[0], v[1]));
    }
    if (is("tpdf") || is("tcdf")) {
        if (!(v[1] > 0)) return usage;
        if (is("tpdf")) return densityAt(v[0], Distributions::studentPdf(v[0], v[1]));
        return probabilityAt(fmt(v[0]), Distributions::studentCdf(v[0], v[1]));
    }
    // bayes
    const double pa = v[0], pba = v[1], pbna = v[2];
    const double pb = pba * pa + (1 - pa) * pbna;
    if (!(pb > 0)) return QStringLiteral("⚠ P(B) = 0");
    const double posterior = pba * pa / pb;
    return ctx.answer(QStringLiteral("P(A|B) = ") + fmt(posterior), posterior);
}

} // namespace tovrika
