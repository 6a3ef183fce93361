// Statistics and probability: descriptive statistics, two series, distributions,
// expectation and Bayes' rule.
#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/Distributions.h"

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

QString fmt(double v) {
    return BuiltinContext::fmt(v);
}

BuiltinAnswer probabilityAt(const BuiltinCall& c, const QString& shown, double value) {
    return c.ctx.answer(QStringLiteral("P(X ≤ %1) = %2").arg(shown, fmt(value)), value);
}

BuiltinAnswer densityAt(const BuiltinCall& c, double x, double value) {
    return c.ctx.answer(QStringLiteral("f(%1) = %2").arg(fmt(x), fmt(value)), value);
}

// mean, avg, median, std, variance, min, max, range over a number list.
BuiltinAnswer describe(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->isEmpty()) return c.fail();
    const auto is = [&](const char* n) { return c.name == QLatin1String(n); };
    const auto [lo, hi] = std::minmax_element(xs->cbegin(), xs->cend());
    if (is("mean") || is("avg")) {
        const double v = sumOf(*xs) / xs->size();
        return c.ctx.answer(builtinText("mean = ") + fmt(v), v);
    }
    if (is("median")) {
        QList<double> sorted = *xs;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        const double v = n % 2 ? sorted[n / 2] : (sorted[n / 2] + sorted[n / 2 - 1]) * 0.5;
        return c.ctx.answer(builtinText("median = ") + fmt(v), v);
    }
    if (is("std")) {
        const double v = std::sqrt(sampleVariance(*xs));
        return c.ctx.answer(QStringLiteral("σ = ") + fmt(v), v);
    }
    if (is("variance")) {
        const double v = sampleVariance(*xs);
        return c.ctx.answer(builtinText("variance = ") + fmt(v), v);
    }
    if (is("min")) return c.ctx.answer(QStringLiteral("min = ") + fmt(*lo), *lo);
    if (is("max")) return c.ctx.answer(QStringLiteral("max = ") + fmt(*hi), *hi);
    return c.ctx.answer(builtinText("range = ") + fmt(*hi - *lo), *hi - *lo);
}

// covar and corr of two series of equal length.
BuiltinAnswer twoSeries(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() < 4 || xs->size() % 2 != 0) return c.fail();
    const qsizetype n = xs->size() / 2;
    const QList<double> x = xs->mid(0, n), y = xs->mid(n);
    const double mx = sumOf(x) / n, my = sumOf(y) / n;
    double cov = 0, vx = 0, vy = 0;
    for (qsizetype i = 0; i < n; ++i)
        cov += (y[i] - my) * (x[i] - mx);
    cov /= n;
    if (c.name == QLatin1String("covar")) return c.ctx.answer(QStringLiteral("cov = ") + fmt(cov), cov);
    for (qsizetype i = 0; i < n; ++i)
        vx += (x[i] - mx) * (x[i] - mx);
    for (qsizetype i = 0; i < n; ++i)
        vy += (y[i] - my) * (y[i] - my);
    vx /= n;
    vy /= n;
    if (!(vx > 0 && vy > 0)) return BuiltinAnswer::failure(builtinText("⚠ a series without spread"));
    const double r = cov / (std::sqrt(vy) * std::sqrt(vx));
    return c.ctx.answer(QStringLiteral("r = ") + fmt(r), r);
}

BuiltinAnswer expect(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() < 2 || xs->size() % 2 != 0) return c.fail();
    double s = 0, e = 0;
    for (qsizetype i = 0; i + 1 < xs->size(); i += 2) {
        s += (*xs)[i + 1];
        e += (*xs)[i] * (*xs)[i + 1];
    }
    if (!(std::fabs(s - 1) < 1e-6))
        return BuiltinAnswer::failure(builtinText("⚠ the probabilities must sum to 1 (now %1)").arg(fmt(s)));
    double d = 0;
    for (qsizetype i = 0; i + 1 < xs->size(); i += 2)
        d += (*xs)[i + 1] * ((*xs)[i] - e) * ((*xs)[i] - e);
    return c.ctx.answer(QStringLiteral("[E, D] = "), Matrix{{e, d}}, e);
}

BuiltinAnswer zscore(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v || !((*v)[2] > 0)) return c.fail();
    const double z = ((*v)[0] - (*v)[1]) / (*v)[2];
    return c.ctx.answer(QStringLiteral("z = ") + fmt(z), z);
}

// binom and binomcdf of (n, k, p).
BuiltinAnswer binomial(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double n = (*v)[0], k = std::trunc((*v)[1]), p = (*v)[2];
    if (!(p >= 0 && p <= 1)) return c.fail();
    if (c.name == QLatin1String("binom")) {
        const double value = Distributions::binomialPmf(n, k, p);
        return c.ctx.answer(QStringLiteral("P(X = %1) = %2").arg(fmt(k), fmt(value)), value);
    }
    const auto value = Distributions::binomialCdf(n, k, p);
    if (!value)
        return BuiltinContext::capText(
            c.name, builtinText("k at most %1 for a non-integer n").arg(qint64(Distributions::maxTerms) - 1));
    return probabilityAt(c, fmt(k), *value);
}

// poisson and poissoncdf of (k, λ).
BuiltinAnswer poisson(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v) return c.fail();
    const double k = std::trunc((*v)[0]), lambda = (*v)[1];
    if (!(lambda >= 0)) return c.fail();
    if (c.name == QLatin1String("poisson")) {
        const double value = Distributions::poissonPmf(k, lambda);
        return c.ctx.answer(QStringLiteral("P(X = %1) = %2").arg(fmt(k), fmt(value)), value);
    }
    return probabilityAt(c, fmt(k), Distributions::poissonCdf(k, lambda));
}

// normpdf and normcdf of (x, μ, σ).
BuiltinAnswer normal(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v || !((*v)[2] > 0)) return c.fail();
    const double x = (*v)[0], mu = (*v)[1], sigma = (*v)[2];
    if (c.name == QLatin1String("normpdf")) return densityAt(c, x, Distributions::normalPdf(x, mu, sigma));
    return probabilityAt(c, fmt(x), Distributions::normalCdf(x, mu, sigma));
}

BuiltinAnswer normalQuantile(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double p = (*v)[0], mu = (*v)[1], sigma = (*v)[2];
    if (!(p > 0 && p < 1 && sigma > 0)) return c.fail();
    const auto x =
        BuiltinContext::bisect([&](double t) { return Distributions::normalCdf(t, mu, sigma) - p; },
                               mu - 10 * sigma, mu + 10 * sigma);
    if (!x) return BuiltinAnswer::failure(builtinText("⚠ the quantile could not be found"));
    return c.ctx.answer(QStringLiteral("x = ") + fmt(*x), *x);
}

BuiltinAnswer exponential(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v || !((*v)[1] > 0)) return c.fail();
    return probabilityAt(c, fmt((*v)[0]), 1 - std::exp(-(*v)[1] * std::max(0.0, (*v)[0])));
}

// uniformpdf and uniformcdf of (x, a, b).
BuiltinAnswer uniform(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double x = (*v)[0], a = (*v)[1], b = (*v)[2];
    if (!(b > a)) return c.fail();
    if (c.name == QLatin1String("uniformpdf")) return densityAt(c, x, x >= a && x <= b ? 1 / (b - a) : 0.0);
    return probabilityAt(c, fmt(x), std::max(0.0, std::min(1.0, (x - a) / (b - a))));
}

// chi2pdf and chi2cdf of (x, df).
BuiltinAnswer chiSquared(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v || !((*v)[1] > 0)) return c.fail();
    if (c.name == QLatin1String("chi2pdf"))
        return densityAt(c, (*v)[0], Distributions::chiSquaredPdf((*v)[0], (*v)[1]));
    return probabilityAt(c, fmt((*v)[0]), Distributions::chiSquaredCdf((*v)[0], (*v)[1]));
}

// tpdf and tcdf of (x, df).
BuiltinAnswer student(const BuiltinCall& c) {
    const auto v = c.scalars(2);
    if (!v || !((*v)[1] > 0)) return c.fail();
    if (c.name == QLatin1String("tpdf"))
        return densityAt(c, (*v)[0], Distributions::studentPdf((*v)[0], (*v)[1]));
    return probabilityAt(c, fmt((*v)[0]), Distributions::studentCdf((*v)[0], (*v)[1]));
}

BuiltinAnswer bayes(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v) return c.fail();
    const double pa = (*v)[0], pba = (*v)[1], pbna = (*v)[2];
    const double pb = pba * pa + (1 - pa) * pbna;
    if (!(pb > 0)) return BuiltinAnswer::failure(QStringLiteral("⚠ P(B) = 0"));
    const double posterior = pba * pa / pb;
    return c.ctx.answer(QStringLiteral("P(A|B) = ") + fmt(posterior), posterior);
}

} // namespace

const BuiltinTable& statisticsBuiltins() {
    const char* numberList = QT_TRANSLATE_NOOP("Builtins", "⚠ %1(number, number, …)");
    const char* twoSeriesUsage =
        QT_TRANSLATE_NOOP("Builtins", "⚠ %1(x1,…,xn, y1,…,yn) — two series of equal length");
    const char* trials = QT_TRANSLATE_NOOP("Builtins", "⚠ %1(n, k, p) — trials, successes, probability");
    static const BuiltinTable table = {
        {QStringLiteral("mean"), numberList, &describe},
        {QStringLiteral("avg"), numberList, &describe},
        {QStringLiteral("median"), numberList, &describe},
        {QStringLiteral("std"), numberList, &describe},
        {QStringLiteral("variance"), numberList, &describe},
        {QStringLiteral("min"), numberList, &describe},
        {QStringLiteral("max"), numberList, &describe},
        {QStringLiteral("range"), numberList, &describe},
        {QStringLiteral("covar"), twoSeriesUsage, &twoSeries},
        {QStringLiteral("corr"), twoSeriesUsage, &twoSeries},
        {QStringLiteral("zscore"), "⚠ zscore(x, μ, σ)", &zscore},
        {QStringLiteral("binom"), trials, &binomial},
        {QStringLiteral("binomcdf"), trials, &binomial},
        {QStringLiteral("poisson"), "⚠ %1(k, λ)", &poisson},
        {QStringLiteral("poissoncdf"), "⚠ %1(k, λ)", &poisson},
        {QStringLiteral("normpdf"), "⚠ %1(x, μ, σ)", &normal},
        {QStringLiteral("normcdf"), "⚠ %1(x, μ, σ)", &normal},
        {QStringLiteral("norminv"), "⚠ norminv(p, μ, σ) — 0 < p < 1", &normalQuantile},
        {QStringLiteral("expon"), "⚠ expon(x, λ)", &exponential},
        {QStringLiteral("uniformpdf"), "⚠ %1(x, a, b) — a < b", &uniform},
        {QStringLiteral("uniformcdf"), "⚠ %1(x, a, b) — a < b", &uniform},
        {QStringLiteral("chi2pdf"), "⚠ %1(x, df)", &chiSquared},
        {QStringLiteral("chi2cdf"), "⚠ %1(x, df)", &chiSquared},
        {QStringLiteral("tpdf"), "⚠ %1(x, df)", &student},
        {QStringLiteral("tcdf"), "⚠ %1(x, df)", &student},
        {QStringLiteral("bayes"), "⚠ bayes(P(A), P(B|A), P(B|¬A))", &bayes},
        {QStringLiteral("expect"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ expect(x1,p1,x2,p2,…) — pairs “value, probability”"), &expect},
    };
    return table;
}

} // namespace tovrika
