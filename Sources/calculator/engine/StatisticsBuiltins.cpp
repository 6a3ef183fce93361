// Statistics and probability: descriptive statistics, two series, distributions,
// expectation and Bayes' rule.
#include "calculator/engine/BuiltinContext.h"

#include <QHash>

namespace tovrika {

std::optional<QString> callStatistics(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usage = {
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
    const auto it = usage.constFind(name);
    if (it == usage.constEnd())
        return std::nullopt;
    QString text = it.value();
    return text.replace(QStringLiteral("%1"), name);
}

}  // namespace tovrika
