// Numerical methods on functions of x: integrals, derivatives, limits, roots, sums,
// series tests, Taylor coefficients, ordinary differential equations and nonlinear systems.
#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/NewtonSolver.h"
#include "calculator/expression/ExpressionCharacters.h"
#include "calculator/expression/FunctionTable.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace tovrika {

namespace {

// The most terms of a sum, product or partial sum, and the most steps of an ODE integration.
constexpr double maxRange = 1000000;
constexpr int maxOdeSteps = 10000;
// Equations of nlsolve: each Newton iteration evaluates N·(2N + 1) console expressions.
constexpr int maxEquations = 10;
// Integers beyond this are no longer consecutive doubles, so a range of them cannot be walked.
constexpr double maxWholeBound = 1e15;

QString integerText(double x) {
    return QString::number(static_cast<qint64>(x));
}

BuiltinAnswer rangeMessage() {
    return BuiltinAnswer::failure(builtinText("⚠ the range is too large"));
}

// A range of whole numbers from rounded bounds, or the text that refuses it: an empty range, or
// one past the caps.
struct WholeRange {
    double from = 0;
    double to = 0;
};

std::variant<WholeRange, BuiltinAnswer> wholeRange(const QString& name, double a, double b) {
    const double from = std::round(a), to = std::round(b);
    if (std::fabs(from) > maxWholeBound || std::fabs(to) > maxWholeBound)
        return BuiltinContext::capText(name, builtinText("bounds at most 10^15 in magnitude"));
    if (to < from) return rangeMessage();
    if (to - from > maxRange)
        return BuiltinContext::capText(name,
                                       builtinText("number of terms at most %1").arg(qint64(maxRange) + 1));
    return WholeRange{from, to};
}

// |a(n+1)/a(n)| at n0 and at n0·10, n0·100, … while the terms stay representable: the ratio test
// is about the limit of this ratio, and a single index says little (1/n gives 0.5 at n = 1).
double limitingRatio(const RealFunction& f, double n0) {
    double r = std::fabs(f(n0 + 1) / f(n0));
    for (double n = n0 * 10; n <= n0 * 1e6; n *= 10) {
        const double a = f(n);
        const double next = std::fabs(f(n + 1) / a);
        if (a == 0 || !std::isfinite(a) || !std::isfinite(next)) break;
        r = next;
    }
    return r;
}

QString fmt(double v) {
    return BuiltinContext::fmt(v);
}

// The expression in x of the first argument, compiled.
std::optional<RealFunction> functionArg(const BuiltinCall& c) {
    const auto compiled = c.ctx.compileArg(c.arg(0));
    if (!compiled) return std::nullopt;
    return RealFunction(*compiled);
}

// A function of x followed by two scalar bounds.
struct FunctionOnRange {
    RealFunction f;
    double a = 0;
    double b = 0;
};

std::optional<FunctionOnRange> functionOnRange(const BuiltinCall& c) {
    const auto f = functionArg(c);
    if (!f) return std::nullopt;
    const auto a = c.ctx.scalar(c.arg(1));
    const auto b = c.ctx.scalar(c.arg(2));
    if (!a || !b) return std::nullopt;
    return FunctionOnRange{*f, *a, *b};
}

BuiltinAnswer pseriesTest(const BuiltinCall& c) {
    const auto p = c.ctx.scalar(c.arg(0));
    if (!p) return c.fail();
    if (*p > 1) return BuiltinAnswer::shown(builtinText("Σ1/n^%1 converges (p = %1 > 1)").arg(fmt(*p)));
    return BuiltinAnswer::shown(builtinText("Σ1/n^%1 diverges (p = %1 ≤ 1)").arg(fmt(*p)));
}

BuiltinAnswer ode(const BuiltinCall& c) {
    const QStringList& args = c.args;
    BuiltinContext& ctx = c.ctx;
    if (args.size() < 4) return c.fail();
    const auto x0 = ctx.scalar(args[1]), y0 = ctx.scalar(args[2]), x1 = ctx.scalar(args[3]);
    if (!x0 || !y0 || !x1) return c.fail();
    int steps = 200;
    if (args.size() >= 5) {
        if (const auto given = ctx.scalar(args[4])) {
            if (*given > maxOdeSteps)
                return BuiltinContext::capText(c.name,
                                               builtinText("number of steps at most %1").arg(maxOdeSteps));
            steps = std::max(1, static_cast<int>(std::trunc(*given)));
        }
    }
    const QString expression = args[0];
    double x = *x0, y = *y0;
    bool failed = false;
    {
        BuiltinContext::ScopedVariables scope(ctx);
        const auto rhs = [&](double xv, double yv) {
            if (failed) return 0.0;
            scope.set(QStringLiteral("x"), xv);
            scope.set(QStringLiteral("y"), yv);
            const auto value = ctx.evaluate(expression);
            failed = !value;
            return value.value_or(0.0);
        };
        const double h = (*x1 - *x0) / steps;
        for (int i = 0; i < steps && !failed; ++i) {
            const double k1 = rhs(x, y);
            const double k2 = rhs(x + h / 2, y + h * k1 / 2);
            const double k3 = rhs(x + h / 2, y + h * k2 / 2);
            const double k4 = rhs(x + h, y + h * k3);
            y += (k1 + 2 * k2 + 2 * k3 + k4) * h / 6;
            x += h;
        }
    }
    if (failed) return BuiltinAnswer::failure(builtinText("⚠ the right-hand side could not be evaluated"));
    return ctx.answer(QStringLiteral("y(%1) = %2").arg(fmt(*x1), fmt(y)), y);
}

BuiltinAnswer nlsolve(const BuiltinCall& c) {
    const QStringList& args = c.args;
    BuiltinContext& ctx = c.ctx;
    if (args.size() < 2 || args.size() % 2 != 0) return c.fail();
    if (args.size() / 2 > maxEquations)
        return BuiltinContext::capText(c.name,
                                       builtinText("number of equations at most %1").arg(maxEquations));
    const int n = static_cast<int>(args.size() / 2);
    std::vector<double> initial;
    for (int i = 0; i < n; ++i) {
        const auto v = ctx.scalar(args[n + i]);
        if (!v) return BuiltinAnswer::failure(builtinText("⚠ nlsolve — the initial guesses must be numbers"));
        initial.push_back(*v);
    }
    NewtonSolver::Result solved;
    {
        BuiltinContext::ScopedVariables scope(ctx);
        std::vector<NewtonSolver::Equation> equations;
        for (int i = 0; i < n; ++i) {
            equations.push_back([&, text = args[i]](const std::vector<double>& v) {
                for (int k = 0; k < n; ++k)
                    scope.set(QStringLiteral("x%1").arg(k + 1), v[k]);
                return ctx.evaluate(text).value_or(std::nan(""));
            });
        }
        solved = NewtonSolver::solve(equations, initial, 100, 1e-10);
    }
    const auto* solution = std::get_if<std::vector<double>>(&solved);
    if (!solution)
        return BuiltinAnswer::failure(
            builtinText("⚠ Newton's method did not converge — try another initial guess"));
    return ctx.answer(QStringLiteral("x = ") + BuiltinContext::matrixLiteralText({*solution}),
                      solution->front());
}

BuiltinAnswer diff(const BuiltinCall& c) {
    const auto f = functionArg(c);
    const auto x0 = f ? c.ctx.scalar(c.arg(1)) : std::nullopt;
    if (!x0) return c.fail();
    const double value = BuiltinContext::derivative(*f, *x0);
    return c.ctx.answer(builtinText("d/dx %1  at x = %2 = %3").arg(c.args[0], fmt(*x0), fmt(value)), value);
}

BuiltinAnswer limit(const BuiltinCall& c) {
    const auto f = functionArg(c);
    const auto x0 = f ? c.ctx.scalar(c.arg(1)) : std::nullopt;
    if (!x0) return c.fail();
    const double h = std::max(1e-7, std::fabs(*x0) * 1e-7);
    const double left = (*f)(*x0 - h), right = (*f)(*x0 + h);
    // Near a jump or a pole the one-sided values stay apart (or drift further apart) as the
    // step shrinks; near a continuous point their gap shrinks with the step.
    const double gap = std::fabs(right - left);
    if (gap > 1e-9 * (1 + std::fabs(left) + std::fabs(right))) {
        const double wideGap = std::fabs((*f)(*x0 + 10 * h) - (*f)(*x0 - 10 * h));
        if (!(gap <= 0.5 * wideGap))
            return BuiltinAnswer::failure(
                builtinText("⚠ the limits from the left and from the right differ — there is no limit"));
    }
    const double value = (left + right) / 2;
    return c.ctx.answer(QStringLiteral("lim = ") + fmt(value), value);
}

BuiltinAnswer ratioTest(const BuiltinCall& c) {
    const auto f = functionArg(c);
    const auto n0 = f ? c.ctx.scalar(c.arg(1)) : std::nullopt;
    if (!n0 || *n0 < 1) return c.fail();
    const double a = (*f)(*n0);
    if (a == 0) return BuiltinAnswer::failure(QStringLiteral("⚠ a(n0) = 0"));
    const double r = limitingRatio(*f, *n0);
    // A ratio that tends to 1 decides nothing (1/n and 1/n² both give it).
    const QString verdict = std::fabs(r - 1) < 1e-4 || std::isnan(r) ? builtinText("inconclusive")
                            : r < 1                                  ? builtinText("converges")
                                                                     : builtinText("diverges");
    return c.ctx.answer(QStringLiteral("|a(n+1)/a(n)| ≈ %1 — %2").arg(fmt(r), verdict), r);
}

BuiltinAnswer taylor(const BuiltinCall& c) {
    const auto f = functionArg(c);
    if (!f) return c.fail();
    const auto x0 = c.ctx.scalar(c.arg(1));
    const auto order = c.ctx.scalar(c.arg(2));
    if (!x0 || !order) return c.fail();
    const double n = std::trunc(*order);
    if (n < 0 || n > 6)
        return BuiltinAnswer::failure(builtinText(
            "⚠ taylor — n from 0 to 6 (numerical differentiation loses precision at higher orders)"));
    std::vector<RealFunction> d{*f};
    for (int k = 1; k <= n; ++k)
        d.push_back([previous = d.back()](double x) { return BuiltinContext::derivative(previous, x); });
    std::vector<double> coefficients;
    double factorial = 1;
    for (int k = 0; k <= n; ++k) {
        if (k > 0) factorial *= k;
        coefficients.push_back(d[static_cast<std::size_t>(k)](*x0) / factorial);
    }
    return c.ctx.answer(QStringLiteral("T = ") + BuiltinContext::matrixLiteralText({coefficients}),
                        coefficients.front());
}

BuiltinAnswer integrate(const BuiltinCall& c) {
    const auto on = functionOnRange(c);
    if (!on) return c.fail();
    const double value = BuiltinContext::simpson(on->f, on->a, on->b, 2000);
    return c.ctx.answer(
        QStringLiteral("∫ %1 dx  [%2; %3] = %4").arg(c.args[0], fmt(on->a), fmt(on->b), fmt(value)), value);
}

BuiltinAnswer solve(const BuiltinCall& c) {
    const auto on = functionOnRange(c);
    if (!on) return c.fail();
    const RealFunction& f = on->f;
    const auto root = BuiltinContext::bisect(f, on->a, on->b);
    if (!root)
        return BuiltinAnswer::failure(
            builtinText("⚠ no root found on [%1; %2] (no change of sign)").arg(fmt(on->a), fmt(on->b)));
    // A sign change across a pole (tan at π/2, 1/x at 0) halves down to the pole, where the
    // function is enormous rather than zero: that is no root.
    const double scale = std::max({1.0, std::fabs(f(on->a)), std::fabs(f(on->b))});
    if (!(std::fabs(f(*root)) <= 1e6 * scale))
        return BuiltinAnswer::failure(
            builtinText("⚠ no root found on [%1; %2] (the sign changes at a discontinuity)")
                .arg(fmt(on->a), fmt(on->b)));
    return c.ctx.answer(builtinText("%1 = 0  at x = %2").arg(c.args[0], fmt(*root)), *root);
}

BuiltinAnswer arcLength(const BuiltinCall& c) {
    const auto on = functionOnRange(c);
    if (!on) return c.fail();
    const double h = (on->b - on->a) / 2000;
    double length = 0;
    for (int i = 0; i < 2000; ++i) {
        const double x = on->a + i * h;
        const double next = on->f(x + h);
        const double slope = (next - on->f(x)) / h;
        length += std::sqrt(slope * slope + 1) * h;
    }
    return c.ctx.answer(builtinText("arc length = ") + fmt(length), length);
}

// The names an expression uses as values (not as calls), with where each stands.
struct ValueName {
    QString word;
    qsizetype from = 0; // characters of the ExpressionCharacters
    qsizetype to = 0;
};

QList<ValueName> valueNames(const ExpressionCharacters& chars, const ScriptFunctions& functions) {
    QList<ValueName> out;
    qsizetype k = 0;
    while (k < chars.size()) {
        if (!chars.beginsName(k)) {
            ++k;
            continue;
        }
        const qsizetype start = k;
        k = chars.nameEnd(k);
        const QString word = chars.mid(start, k);
        // "n(n+1)" is a product; a name before "(" is a call only when it names a function.
        if (chars.is(k, '(') && (isFunctionName(word) || functions.contains(word))) continue;
        out.append({word, start, k});
    }
    return out;
}

// The term of seriessum and partial as a function of its index. The index is n, as the usage, the
// typeset sum and the help say; an x in such a term is the user's x. A term without n is read in x,
// as it always was (saved consoles hold such lines), and so is one in x whose n is a variable the
// user set: n is a parameter of that series.
std::optional<RealFunction> seriesTerm(const BuiltinCall& c) {
    const QString text = c.arg(0);
    const ExpressionCharacters chars(text);
    const QList<ValueName> names = valueNames(chars, c.ctx.functions());
    const auto isX = [](const ValueName& v) {
        return v.word.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
    };
    const bool inN =
        std::any_of(names.begin(), names.end(), [](const ValueName& v) { return v.word == u"n"; });
    const bool inX = std::any_of(names.begin(), names.end(), isX);
    if (!inN || (inX && c.ctx.vars().contains(QStringLiteral("n")))) return functionArg(c);
    const auto userX = c.ctx.vars().constFind(QStringLiteral("x"));
    if (inX && userX == c.ctx.vars().constEnd()) return std::nullopt;
    QString inIndex;
    qsizetype done = 0;
    for (const ValueName& v : names) {
        if (v.word != u"n" && !isX(v)) continue;
        inIndex += chars.view(done, v.from);
        inIndex += v.word == u"n" ? QStringLiteral("x") : u'(' + QString::number(*userX, 'g', 17) + u')';
        done = v.to;
    }
    inIndex += chars.view(done, chars.size());
    const auto compiled = c.ctx.compileArg(inIndex);
    if (!compiled) return std::nullopt;
    return RealFunction(*compiled);
}

// sum, prod, seriessum, partial: the terms at the whole numbers of a range.
BuiltinAnswer wholeRangeTerms(const BuiltinCall& c) {
    const bool series = c.name == QLatin1String("seriessum") || c.name == QLatin1String("partial");
    std::optional<FunctionOnRange> on;
    if (!series) {
        on = functionOnRange(c);
    } else if (const auto term = seriesTerm(c)) {
        const auto a = c.ctx.scalar(c.arg(1)), b = c.ctx.scalar(c.arg(2));
        if (a && b) on = FunctionOnRange{*term, *a, *b};
    }
    if (!on) return c.fail();
    const auto checked = wholeRange(c.name, on->a, on->b);
    if (const auto* refused = std::get_if<BuiltinAnswer>(&checked)) return *refused;
    const auto* range = std::get_if<WholeRange>(&checked);
    const bool product = c.name == QLatin1String("prod");
    double value = product ? 1 : 0;
    const double count = range->to - range->from;
    for (double i = 0; i <= count; ++i) {
        const double term = on->f(range->from + i);
        value = product ? value * term : value + term;
    }
    const QString& typed = c.args[0];
    const QString bounds = integerText(range->from) + QStringLiteral("…") + integerText(range->to);
    if (c.name == QLatin1String("sum"))
        return c.ctx.answer(QStringLiteral("Σ %1  k = %2 = %3").arg(typed, bounds, fmt(value)), value);
    if (product)
        return c.ctx.answer(QStringLiteral("Π %1  k = %2 = %3").arg(typed, bounds, fmt(value)), value);
    QString text = QStringLiteral("Σ %1  n = %2 = %3").arg(typed, bounds, fmt(value));
    if (std::fabs(on->f(range->to)) < 1e-9)
        text += builtinText("  (the terms decrease — the series looks convergent)");
    return c.ctx.answer(text, value);
}

} // namespace

const BuiltinTable& numericMethodsBuiltins() {
    static const BuiltinTable table = {
        {QStringLiteral("integrate"), QT_TRANSLATE_NOOP("Builtins", "⚠ integrate(expression, from, to)"),
         &integrate},
        {QStringLiteral("int"), QT_TRANSLATE_NOOP("Builtins", "⚠ integrate(expression, from, to)"),
         &integrate},
        {QStringLiteral("area"), QT_TRANSLATE_NOOP("Builtins", "⚠ integrate(expression, from, to)"),
         &integrate},
        {QStringLiteral("diff"), QT_TRANSLATE_NOOP("Builtins", "⚠ diff(expression, point)"), &diff},
        {QStringLiteral("limit"), QT_TRANSLATE_NOOP("Builtins", "⚠ limit(expression, point)"), &limit},
        {QStringLiteral("solve"), QT_TRANSLATE_NOOP("Builtins", "⚠ solve(expression, from, to)"), &solve},
        {QStringLiteral("root"), QT_TRANSLATE_NOOP("Builtins", "⚠ solve(expression, from, to)"), &solve},
        {QStringLiteral("fsolve"), QT_TRANSLATE_NOOP("Builtins", "⚠ solve(expression, from, to)"), &solve},
        {QStringLiteral("sum"), QT_TRANSLATE_NOOP("Builtins", "⚠ sum(expression, from, to)"),
         &wholeRangeTerms},
        {QStringLiteral("prod"), QT_TRANSLATE_NOOP("Builtins", "⚠ prod(expression, from, to)"),
         &wholeRangeTerms},
        {QStringLiteral("arclen"), QT_TRANSLATE_NOOP("Builtins", "⚠ arclen(expression, from, to)"),
         &arcLength},
        {QStringLiteral("seriessum"), QT_TRANSLATE_NOOP("Builtins", "⚠ %1(expression in n, from, to)"),
         &wholeRangeTerms},
        {QStringLiteral("partial"), QT_TRANSLATE_NOOP("Builtins", "⚠ %1(expression in n, from, to)"),
         &wholeRangeTerms},
        {QStringLiteral("ratiotest"), QT_TRANSLATE_NOOP("Builtins", "⚠ ratiotest(expression in x, n0)"),
         &ratioTest},
        {QStringLiteral("pseriestest"), QT_TRANSLATE_NOOP("Builtins", "⚠ pseriestest(p) — the series Σ1/n^p"),
         &pseriesTest},
        {QStringLiteral("taylor"), QT_TRANSLATE_NOOP("Builtins", "⚠ taylor(expression, x0, n)"), &taylor},
        {QStringLiteral("ode"), QT_TRANSLATE_NOOP("Builtins", "⚠ ode(expression in x and y, x0, y0, x1)"),
         &ode},
        {QStringLiteral("nlsolve"),
         QT_TRANSLATE_NOOP("Builtins",
                           "⚠ nlsolve(expr1,…,exprN, x1_0,…,xN_0) — N equations and N initial guesses"),
         &nlsolve},
    };
    return table;
}

} // namespace tovrika
