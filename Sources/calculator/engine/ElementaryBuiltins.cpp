// Elementary two-argument functions, number theory, sequences and sums, complex numbers
// given as real and imaginary parts, and polynomials.
#include "calculator/engine/BuiltinContext.h"

#include <QHash>

namespace tovrika {

std::optional<QString> callElementary(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usage = {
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
    const auto it = usage.constFind(name);
    if (it == usage.constEnd())
        return std::nullopt;
    QString text = it.value();
    return text.replace(QStringLiteral("%1"), name);
}

}  // namespace tovrika
