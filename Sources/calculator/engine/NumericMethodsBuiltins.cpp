// Numerical methods on functions of x: integrals, derivatives, limits, roots, sums,
// series tests, Taylor coefficients, ordinary differential equations and nonlinear systems.
#include "calculator/engine/BuiltinContext.h"

#include <QHash>

namespace tovrika {

std::optional<QString> callNumericMethods(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usage = {
        {QStringLiteral("integrate"), QStringLiteral("⚠ integrate(выражение, от, до)")},
        {QStringLiteral("int"), QStringLiteral("⚠ integrate(выражение, от, до)")},
        {QStringLiteral("area"), QStringLiteral("⚠ integrate(выражение, от, до)")},
        {QStringLiteral("diff"), QStringLiteral("⚠ diff(выражение, точка)")},
        {QStringLiteral("limit"), QStringLiteral("⚠ limit(выражение, точка)")},
        {QStringLiteral("solve"), QStringLiteral("⚠ solve(выражение, от, до)")},
        {QStringLiteral("root"), QStringLiteral("⚠ solve(выражение, от, до)")},
        {QStringLiteral("fsolve"), QStringLiteral("⚠ solve(выражение, от, до)")},
        {QStringLiteral("sum"), QStringLiteral("⚠ sum(выражение, от, до)")},
        {QStringLiteral("prod"), QStringLiteral("⚠ prod(выражение, от, до)")},
        {QStringLiteral("arclen"), QStringLiteral("⚠ arclen(выражение, от, до)")},
        {QStringLiteral("seriessum"), QStringLiteral("⚠ %1(выражение от n, от, до)")},
        {QStringLiteral("partial"), QStringLiteral("⚠ %1(выражение от n, от, до)")},
        {QStringLiteral("ratiotest"), QStringLiteral("⚠ ratiotest(выражение от x, n0)")},
        {QStringLiteral("pseriestest"), QStringLiteral("⚠ pseriestest(p) — ряд Σ1/n^p")},
        {QStringLiteral("taylor"), QStringLiteral("⚠ taylor(выражение, x0, n)")},
        {QStringLiteral("ode"), QStringLiteral("⚠ ode(выражение от x и y, x0, y0, x1)")},
        {QStringLiteral("nlsolve"), QStringLiteral("⚠ nlsolve(выр1,…,вырN, x1_0,…,xN_0) — N уравнений и N начальных приближений")},
    };
    const auto it = usage.constFind(name);
    if (it == usage.constEnd())
        return std::nullopt;
    QString text = it.value();
    return text.replace(QStringLiteral("%1"), name);
}

}  // namespace tovrika
