#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/ScriptEvaluator.h"

#include "calculator/engine/QStringPrinter.h"
#include "support/TableTranslator.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace tovrika;

namespace {

struct Line {
    const char* line;
    const char* expected;
};

// The expected texts below are the Russian ones, so the lines run under the Russian table.
tovrika::test::TableTranslator& russianTable() {
    static tovrika::test::TableTranslator table(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts");
    return table;
}

bool hasCyrillic(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch.script() == QChar::Script_Cyrillic; });
}

// A line's result in Russian; the same line without a table must read with no Russian word.
QString russianResult(const QString& line) {
    EXPECT_FALSE(hasCyrillic(ScriptEvaluator().run(line))) << line.toStdString() << " in English";
    tovrika::test::InstalledTranslator installed(russianTable());
    return ScriptEvaluator().run(line);
}

// Runs each line on a fresh interpreter and compares the whole result text.
void expectLines(std::initializer_list<Line> lines) {
    for (const auto& l : lines)
        EXPECT_EQ(russianResult(QString::fromUtf8(l.line)), QString::fromUtf8(l.expected)) << l.line;
}

// The numbers after the last " = " of a result text (one, or the cells of a matrix text).
std::vector<double> resultNumbers(const QString& text) {
    qsizetype at = text.lastIndexOf(QStringLiteral(" = "));
    if (at < 0) at = text.lastIndexOf(QStringLiteral(" ≈ "));
    std::vector<double> out;
    if (at < 0) return out;
    static const QRegularExpression number(QStringLiteral("-?(?:\\d+\\.?\\d*(?:e[-+]?\\d+)?|∞|NaN)"));
    auto matches = number.globalMatch(text.mid(at + 3));
    while (matches.hasNext()) {
        const QString token = matches.next().captured();
        out.push_back(token == QStringLiteral("∞")     ? INFINITY
                      : token == QStringLiteral("-∞")  ? -INFINITY
                      : token == QStringLiteral("NaN") ? NAN
                                                       : token.toDouble());
    }
    return out;
}

struct Approx {
    const char* line;
    const char* prefix;
    std::vector<double> values;
    double tolerance;
};

void expectApprox(std::initializer_list<Approx> cases) {
    for (const auto& c : cases) {
        const QString out = russianResult(QString::fromUtf8(c.line));
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.prefix))) << c.line << " gave " << out.toStdString();
        const auto got = resultNumbers(out);
        ASSERT_EQ(got.size(), c.values.size()) << c.line << " gave " << out.toStdString();
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.values[i], c.tolerance) << c.line << " gave " << out.toStdString();
    }
}

// "[1, …, 1; …]": an n × n matrix of ones (symmetric, so every eigen built-in takes it).
QString onesLiteral(int n) {
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringList(n, QStringLiteral("1")).join(QStringLiteral(", "));
    return QStringLiteral("[") + rows.join(QStringLiteral("; ")) + QStringLiteral("]");
}

// "name(e1, …, en, 1, …, 1)" for nlsolve with the equations xk - 1.
QString nlsolveLine(int n) {
    QStringList args;
    for (int k = 1; k <= n; ++k)
        args << QStringLiteral("x%1-1").arg(k);
    for (int k = 1; k <= n; ++k)
        args << QStringLiteral("0");
    return QStringLiteral("nlsolve(") + args.join(QStringLiteral(", ")) + u')';
}

} // namespace

TEST(NumericMethods, Examples) {
    expectLines({
        {"integrate(x^2, 0, 1)", "∫ x^2 dx  [0; 1] = 0.3333333333"},
        {"integrate(x^2, 1, 1)", "∫ x^2 dx  [1; 1] = 0"},
        {"area(x^2, 1, 0)", "∫ x^2 dx  [1; 0] = -0.3333333333"},
        {"int(x)", "⚠ integrate(выражение, от, до)"},
        {"integrate(y, 0, 1)", "⚠ integrate(выражение, от, до)"},
        {"integrate(x, 0, 1/0)", "⚠ integrate(выражение, от, до)"},
        {"diff(x)", "⚠ diff(выражение, точка)"},
        {"limit(sin(x)/x, 0)", "lim = 1"},
        {"solve(x^2-2, 0, 2)", "x^2-2 = 0  при x = 1.414213562"},
        {"root(x^2-2, 2, 0)", "x^2-2 = 0  при x = 1.414213562"},
        {"solve(x^2+1, -5, 5)", "⚠ на [-5; 5] корень не найден (нет смены знака)"},
        {"fsolve(x^2+1, 5, -5)", "⚠ на [5; -5] корень не найден (нет смены знака)"},
        {"sum(x, 1, 100)", "Σ x  k = 1…100 = 5050"},
        {"sum(x, 1.5, 3)", "Σ x  k = 2…3 = 5"},
        {"sum(x, 5, 1)", "⚠ слишком большой диапазон"},
        {"sum(x, 0, 2000000)", "⚠ sum: число членов не больше 1000001"},
        {"sum(x, 1e20, 1e20)", "⚠ sum(выражение, от, до)"}, // no exponent notation in scalars
        {"prod(x, 1, 5)", "Π x  k = 1…5 = 120"},
        {"prod(x, -2.5, -1)", "Π x  k = -3…-1 = -6"},
        {"seriessum(1/n^2, 1, 10)", "Σ 1/n^2  n = 1…10 = 1.549767731"},
        {"partial(x, 1)", "⚠ partial(выражение от n, от, до)"},
        {"seriessum(x, 1, 3)", "Σ x  n = 1…3 = 6"},
        {"pseriestest(1)", "Σ1/n^1 расходится (p = 1 ≤ 1)"},
        {"pseriestest(2.5)", "Σ1/n^2.5 сходится (p = 2.5 > 1)"},
        {"pseriestest()", "⚠ pseriestest(p) — ряд Σ1/n^p"},
        {"ratiotest(1/2^x, 1)", "|a(n+1)/a(n)| ≈ 0.5 — сходится"},
        {"ratiotest(2^x/x, 1)", "|a(n+1)/a(n)| ≈ 1.998001998 — расходится"},
        {"ratiotest(x, 0)", "⚠ ratiotest(выражение от x, n0)"},
        {"ratiotest(x-1, 1)", "⚠ a(n0) = 0"},
        {"taylor(exp(x), 0, 7)",
         "⚠ taylor — n от 0 до 6 (численное дифференцирование теряет точность на большем порядке)"},
        {"taylor(exp(x), 0, -1)",
         "⚠ taylor — n от 0 до 6 (численное дифференцирование теряет точность на большем порядке)"},
        {"taylor(sin(x), 0, 0)", "T = [0]"},
        {"ode(x+y, 0, 1)", "⚠ ode(выражение от x и y, x0, y0, x1)"},
        {"ode(x+q, 0, 1, 1)", "⚠ не удалось вычислить правую часть"},
        {"ode(x+y, 0, 1, 1, 1000000)", "⚠ ode: число шагов не больше 10000"},
        {"nlsolve(x1^2+1, 0)", "⚠ метод Ньютона не сошёлся — попробуйте другое начальное приближение"},
        {"nlsolve(x1-1)", "⚠ nlsolve(выр1,…,вырN, x1_0,…,xN_0) — N уравнений и N начальных приближений"},
        {"nlsolve(x1-1, q)", "⚠ nlsolve — начальные приближения должны быть числами"},
    });
}

TEST(NumericMethods, ApproximateValues) {
    expectApprox({
        {"diff(x^3, 2)", "d/dx x^3  при x = 2 = ", {12}, 1e-8},
        {"seriessum(1/x^2, 1, 100000)", "Σ 1/x^2  n = 1…100000 = ", {1.644924066898226}, 1e-9},
        {"taylor(exp(x), 0, 2)", "T = ", {1, 1, 0.5}, 1e-5},
        {"ode(x+y, 0, 1, 1)", "y(1) = ", {2 * M_E - 2}, 1e-9},
        {"ode(y, 0, 1, 1, 10)", "y(1) = ", {M_E}, 1e-5},
        {"ode(y, 0, 1, 1, 0)", "y(1) = ", {2.708333333}, 1e-9}, // one step at least
        {"arclen(x, 0, 1)", "длина дуги = ", {std::sqrt(2.0)}, 1e-9},
        {"arclen(x^2, 0, 1)", "длина дуги = ", {1.478942857544597}, 1e-3},
        {"nlsolve(x1^2+x2^2-5, x1-x2+1, 1, 1)", "x = ", {1, 2}, 1e-9},
        {"solve(x^2-1, -2, 2)", "x^2-1 = 0  при x = ", {-1}, 1e-12},
    });
    EXPECT_TRUE(russianResult(QStringLiteral("seriessum(1/x^2, 1, 100000)"))
                    .endsWith(QStringLiteral("1.644924067  (члены убывают — ряд похож на сходящийся)")));
    // Nested numerical derivatives lose digits with the order; the third coefficient is rough.
    const auto taylor = resultNumbers(ScriptEvaluator().run(QStringLiteral("taylor(exp(x), 0, 3)")));
    ASSERT_EQ(taylor.size(), 4u);
    EXPECT_NEAR(taylor[3], 1.0 / 6, 0.1);
}

// The series built-ins sum over n, as their usage, help and typeset form say; a term in x, as saved
// consoles hold it, still sums over x. Each line runs after its setting lines on one interpreter.
TEST(NumericMethods, SeriesSumOverNOrX) {
    const struct {
        const char* setup;
        const char* line;
        const char* expected;
    } cases[] = {
        {"", "seriessum(1/n^2, 1, 1000)", "Σ 1/n^2  n = 1…1000 = 1.643934567"},
        {"", "seriessum(1/x^2, 1, 1000)", "Σ 1/x^2  n = 1…1000 = 1.643934567"},
        {"", "partial(1/n, 1, 10)", "Σ 1/n  n = 1…10 = 2.928968254"},
        {"", "partial(1/x, 1, 10)", "Σ 1/x  n = 1…10 = 2.928968254"},
        {"", "PARTIAL(1/n, 1, 10)", "Σ 1/n  n = 1…10 = 2.928968254"},
        {"", "seriessum(2n + sqrt(n^2), 1, 3)", "Σ 2n + sqrt(n^2)  n = 1…3 = 18"},
        {"", "seriessum(1/n^2, 1, 100000)",
         "Σ 1/n^2  n = 1…100000 = 1.644924067  (the terms decrease — the series looks convergent)"},
        // A variable n of the user's is not the index's value.
        {"n = 5", "seriessum(1/n^2, 1, 10)", "Σ 1/n^2  n = 1…10 = 1.549767731"},
        {"n = 5", "partial(n, 1, 3)", "Σ n  n = 1…3 = 6"},
        // A term in x with the user's n keeps its old meaning: n is a parameter.
        {"n = 2", "seriessum(1/x^n, 1, 1000)", "Σ 1/x^n  n = 1…1000 = 1.643934567"},
        // A term in n with x: x is the user's.
        {"x = 2", "seriessum(x^n/fact(n), 0, 20)",
         "Σ x^n/fact(n)  n = 0…20 = 7.389056099  (the terms decrease — the series looks convergent)"},
        {"x = 2", "partial(n*x, 1, 3)", "Σ n*x  n = 1…3 = 12"},
        {"", "seriessum(x^n, 0, 3)", "⚠ seriessum(expression in n, from, to)"},
        {"k = 3", "partial(k/n, 1, 2)", "Σ k/n  n = 1…2 = 4.5"},
        {"", "seriessum(1/n^2, 1)", "⚠ seriessum(expression in n, from, to)"},
        {"", "partial(1/m^2, 1, 10)", "⚠ partial(expression in n, from, to)"},
        {"", "seriessum(1/n^2, 1, 2000000)", "⚠ seriessum: number of terms at most 1000001"},
    };
    for (const auto& c : cases) {
        ScriptEvaluator ev;
        if (*c.setup) ev.run(QString::fromUtf8(c.setup));
        EXPECT_EQ(ev.run(QString::fromUtf8(c.line)), QString::fromUtf8(c.expected))
            << c.setup << " | " << c.line;
        if (*c.setup == 'n') {
            EXPECT_EQ(ev.vars.value(QStringLiteral("n")), QString::fromUtf8(c.setup).mid(4).toDouble())
                << "the user's n stays";
        }
    }
}

// One-sided values that disagree (a jump or a pole) have no limit; averaging them is wrong.
TEST(NumericMethods, LimitOfDivergentSidesIsNoNumber) {
    expectLines({
        {"limit(1/x, 0)", "⚠ пределы слева и справа различаются — предела нет"},
        {"limit(sign(x), 0)", "⚠ пределы слева и справа различаются — предела нет"},
        {"limit(abs(x)/x, 0)", "⚠ пределы слева и справа различаются — предела нет"},
        {"limit(x^2, 3)", "lim = 9"},
    });
    expectApprox({
        {"limit(1000000*x+2, 0)", "lim = ", {2}, 1e-9},
        {"limit((x^2-1)/(x-1), 1)", "lim = ", {2}, 1e-9},
        {"limit(sqrt(x+1), 0)", "lim = ", {1}, 1e-9},
        {"limit((1-cos(x))/x^2, 0)", "lim = ", {0.5}, 1e-3},
    });
}

// Bisection follows any sign change; across a pole it ends at the pole, which is no root.
TEST(NumericMethods, SignChangeAtAPoleIsNoRoot) {
    expectLines({
        {"solve(tan(x), 1, 2)", "⚠ на [1; 2] корень не найден (знак меняется на разрыве)"},
        {"solve(1/(x-1.3), 0, 2)", "⚠ на [0; 2] корень не найден (знак меняется на разрыве)"},
        {"solve(tan(x), 3, 3.5)", "tan(x) = 0  при x = 3.141592654"},
        {"solve(cbrt(x-1.3), 0, 2)", "cbrt(x-1.3) = 0  при x = 1.3"},
        {"solve(10000000000*(x-1.3), 0, 2)", "10000000000*(x-1.3) = 0  при x = 1.3"},
    });
}

// The ratio test is about where the ratio tends: the harmonic series' ratio is 1/2 at n = 1 but
// tends to 1, which decides nothing.
TEST(NumericMethods, RatioTestLooksAtTheLimit) {
    for (const char* line : {"ratiotest(1/x, 1)", "ratiotest(1/x^2, 1)", "ratiotest(1/sqrt(x), 3)"}) {
        const QString out = russianResult(QString::fromUtf8(line));
        EXPECT_TRUE(out.endsWith(QStringLiteral(" — неопределённо")))
            << line << " gave " << out.toStdString();
    }
    expectApprox({
        {"ratiotest(fact(x)/x^x, 1)", "|a(n+1)/a(n)| ≈ ", {std::pow(100.0 / 101, 100)}, 1e-9},
        {"ratiotest(0.9^x, 1)", "|a(n+1)/a(n)| ≈ ", {0.9}, 1e-12},
    });
}

TEST(NumericMethods, OdeAndNlsolvePutVariablesBack) {
    ScriptEvaluator ev;
    ev.run(QStringLiteral("y = 7"));
    ev.run(QStringLiteral("x2 = 3"));
    const ScriptResult solved = ev.interpret(QStringLiteral("ode(x+y, 0, 1, 1)"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("y")), 7);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x")));
    ASSERT_TRUE(solved.ansValue());
    EXPECT_NEAR(*solved.ansValue(), 2 * M_E - 2, 1e-9);
    EXPECT_EQ(ev.run(QStringLiteral("ode(x+q, 0, 1, 1)")),
              QStringLiteral("⚠ the right-hand side could not be evaluated"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("y")), 7);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x")));

    EXPECT_EQ(ev.run(QStringLiteral("nlsolve(x1^2+x2^2-5, x1-x2+1, 1, 1)")), QStringLiteral("x = [1, 2]"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 1);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x1")));
    EXPECT_EQ(ev.vars.value(QStringLiteral("x2")), 3);
    ev.run(QStringLiteral("nlsolve(x1^2+1, 0)"));
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("x1")));
    EXPECT_EQ(ev.vars.value(QStringLiteral("x2")), 3);
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 1);
}

TEST(Statistics, Examples) {
    expectLines({
        {"mean(1, 2, 3, 4)", "среднее = 2.5"},
        {"avg(1, x)", "среднее = 0.5"},
        {"mean()", "⚠ mean(число, число, …)"},
        {"avg()", "⚠ avg(число, число, …)"},
        {"median(3, 1, 2)", "медиана = 2"},
        {"median(4, 1, 3, 2)", "медиана = 2.5"},
        {"std(2, 4, 4, 4, 5, 5, 7, 9)", "σ = 2.138089935"},
        {"variance(5)", "дисперсия = 0"},
        {"range(3, -1, 7)", "размах = 8"},
        {"min(3, -1, 7)", "min = -1"},
        {"max(3, -1, 7)", "max = 7"},
        {"covar(1, 2, 3, 1, 2, 3)", "cov = 0.6666666667"},
        {"corr(1, 2, 3, 2, 4, 6)", "r = 1"},
        {"corr(1, 2, 3, 6, 4, 2)", "r = -1"},
        {"corr(1, 1, 1, 2)", "⚠ ряд без разброса"},
        {"covar(1, 2, 3)", "⚠ covar(x1,…,xn, y1,…,yn) — два ряда одинаковой длины"},
        {"zscore(5, 3, 2)", "z = 1"},
        {"zscore(5, 3, 0)", "⚠ zscore(x, μ, σ)"},
        {"binom(10, 3, 0.5)", "P(X = 3) = 0.1171875"},
        {"binom(10, 3.9, 0.5)", "P(X = 3) = 0.1171875"},
        {"binom(10, 3, 1.5)", "⚠ binom(n, k, p) — испытаний, успехов, вероятность"},
        {"binomcdf(10, 10, 0.5)", "P(X ≤ 10) = 1"},
        {"poisson(0, 0)", "P(X = 0) = 1"},
        {"poisson(1, -1)", "⚠ poisson(k, λ)"},
        {"normcdf(0, 0, 1)", "P(X ≤ 0) = 0.5"},
        {"normpdf(0, 0, 1)", "f(0) = 0.3989422804"},
        {"normpdf(0, 0, 0)", "⚠ normpdf(x, μ, σ)"},
        {"norminv(0.975, 0, 1)", "x = 1.959963985"},
        {"norminv(1, 0, 1)", "⚠ norminv(p, μ, σ) — 0 < p < 1"},
        {"expon(1, 0)", "⚠ expon(x, λ)"},
        {"expon(-1, 2)", "P(X ≤ -1) = 0"},
        {"chi2cdf(0, 3)", "P(X ≤ 0) = 0"},
        {"chi2pdf(-1, 3)", "f(-1) = 0"},
        {"chi2cdf(1, 0)", "⚠ chi2cdf(x, df)"},
        {"tcdf(0, 5)", "P(X ≤ 0) = 0.5"},
        {"tpdf(0, 0)", "⚠ tpdf(x, df)"},
        {"uniformpdf(5, 0, 2)", "f(5) = 0"},
        {"uniformpdf(1, 0, 2)", "f(1) = 0.5"},
        {"uniformcdf(1, 0, 2)", "P(X ≤ 1) = 0.5"},
        {"uniformcdf(3, 0, 2)", "P(X ≤ 3) = 1"},
        {"uniformcdf(1, 2, 2)", "⚠ uniformcdf(x, a, b) — a < b"},
        {"expect(1, 0.5, 3, 0.5)", "[E, D] = [2, 1]"},
        {"expect(1, 0.5, 3, 0.4)", "⚠ вероятности должны суммироваться в 1 (сейчас 0.9)"},
        {"expect(1, 0.5, 3)", "⚠ expect(x1,p1,x2,p2,…) — пары «значение, вероятность»"},
        {"bayes(0.01, 0.9, 0.05)", "P(A|B) = 0.1538461538"},
        {"bayes(0, 1, 0)", "⚠ P(B) = 0"},
        {"bayes(0.5, 1)", "⚠ bayes(P(A), P(B|A), P(B|¬A))"},
    });
}

// Mended faults of the distributions: probabilities stay probabilities.
TEST(Statistics, DistributionFaults) {
    expectLines({
        // The density of one degree of freedom is unbounded at 0; the result is below 1.
        {"chi2cdf(1, 1)", "P(X ≤ 1) = 0.6826894921"},
        // No outcome is at most −1.
        {"binomcdf(10, -1, 0.5)", "P(X ≤ -1) = 0"},
        {"poissoncdf(-1, 2)", "P(X ≤ -1) = 0"},
        // Past n = 170 the factorials overflow; the logarithms do not.
        {"binom(1000, 500, 0.5)", "P(X = 500) = 0.02522501818"},
        {"binom(171, 171, 1)", "P(X = 171) = 1"},
        {"binomcdf(2000, 1000, 0.5)", "P(X ≤ 1000) = 0.5089195056"},
        // Bounded work: a real n sums its terms, at most a million of them.
        {"binomcdf(2.5, 2000000, 0.5)", "⚠ binomcdf: k не больше 999999 при нецелом n"},
        {"tcdf(1000, 1)", "P(X ≤ 1000) = 0.9996816902"},
    });
}

TEST(VectorsMatrices, Examples) {
    expectLines({
        {"dot(1, 2, 3, 4, 5, 6)", "a*b = 32"},
        {"dot(1, 2, 3)", "⚠ dot(a1,…,an, b1,…,bn) —два вектора одинаковой длины"},
        {"cross(1, 0, 0, 0, 1, 0)", "cross = [0; 0; 1]"},
        {"cross(1, 2, 3, 4)", "⚠ cross — только для трёхмерных векторов"},
        {"vangle(1, 0, 0, 1)", "угол = 1.570796327 рад = 90°"},
        {"vangle(0, 0, 1, 1)", "⚠ нулевой вектор"},
        {"norm(3, 4)", "|v| = 5"},
        {"norm()", "⚠ norm(x1,…,xn)"},
        {"det(1, 2, 3, 4)", "det = -2"},
        {"det([1, 2; 3, 4])", "det = -2"},
        {"det([1 2; 3 4])", "⚠ det([...]) — квадратная матрица"},
        {"det(1, 2, 3)", "⚠ det — 4 числа (2×2), 9 (3×3) по строкам, или [1,2;3,4] любого размера"},
        {"det(2, 0, 0, 0, 3, 0, 0, 0, 4)", "det = 24"},
        {"det([1, 2, 3])", "⚠ det([...]) — квадратная матрица"},
        {"det([1, 2; 3])", "⚠ det([...]) — квадратная матрица"},
        {"det(q)", "⚠ det(a,b,c,d), det(9 чисел) или det([1,2;3,4])"},
        {"inv(1, 2, 3, 4)", "A^(-1) = [-2, 1; 1.5, -0.5]"},
        {"inv([1, 2; 3, 4])", "A^(-1) = [-2, 1; 1.5, -0.5]"},
        {"inv([1, 2; 2, 4])", "⚠ определитель равен нулю — обратной матрицы нет"},
        {"inv([1, 2, 3])", "⚠ определитель равен нулю — обратной матрицы нет"},
        {"inv([])", "⚠ inv([...]) — квадратная матрица"},
        {"inv(1, 2, 2, 4)", "⚠ определитель равен нулю — обратной матрицы нет"},
        {"inv(1, 2, 3)", "⚠ inv(a,b,c,d) — матрица 2×2 по строкам, или inv([...]) любого размера"},
        {"rank([1, 2; 2, 4])", "rank = 1"},
        {"rank([1, 2], [3])", "⚠ rank([...])"},
        {"trace([1, 2; 3, 4])", "tr = 5"},
        {"trace([1, 2])", "⚠ trace([...]) — квадратная матрица"},
        {"transpose([1, 2; 3, 4])", "A^T = [1, 3; 2, 4]"},
        {"transpose(1)", "⚠ transpose([...])"},
        {"matmul([1, 2], [3; 4])", "A*B = [11]"},
        {"mtimes([1, 2], [3, 4])", "⚠ matmul([...], [...]) — согласованные размеры"},
        {"zeros(2)", "[0, 0; 0, 0]"},
        {"zeros(2, 3)", "[0, 0, 0; 0, 0, 0]"},
        {"ones(2.7, 1)", "[1; 1]"},
        {"zeros(0)", "⚠ zeros(n) или zeros(m,n)"},
        {"zeros(1, 2, 3)", "⚠ zeros(n) или zeros(m,n)"},
        {"eye(3)", "[1, 0, 0; 0, 1, 0; 0, 0, 1]"},
        {"eye(2, 2)", "⚠ eye(n)"},
        {"linspace(0, 1, 5)", "[0, 0.25, 0.5, 0.75, 1]"},
        {"linspace(0, 1, 1)", "⚠ linspace(от, до, число_точек ≥ 2)"},
        {"linsolve(1, 1, 3, 1, -1, 1)", "[x; y] = [2; 1]"},
        {"linsolve(1, 1, 1, 2, 2, 2)", "⚠ система вырождена: решения нет или их бесконечно много"},
        {"linsolve(1, 1, 1, 6, 1, -1, 1, 2, 0, 1, 1, 5)", "[x; y; z] = [1; 2; 3]"},
        {"linsolve(1, 1, 1, 6, 2, 2, 2, 12, 0, 1, 1, 5)", "⚠ система вырождена"},
        {"linsolve(1, 2, 3)", "⚠ linsolve — 6 чисел (2 уравнения), 12 (3 уравнения), по строкам, или "
                              "linsolve([A],[b]) любого размера"},
        {"linsolve(q)", "⚠ linsolve(a11,a12,b1, a21,a22,b2) или linsolve([A], [b])"},
        {"linsolve([2, 0; 0, 4], [2, 8])", "x = [1, 2]"},
        {"linsolve([2, 0; 0, 4], [2; 8])", "x = [1, 2]"},
        {"linsolve([1, 2; 3, 4], [1, 2; 3, 4])", "⚠ linsolve — b должен быть вектором"},
        {"linsolve([1, 2; 2, 4], [1, 2])", "⚠ система вырождена, или размеры A и b не согласованы"},
        {"linsolve([1, 2; 3, 4], [1, 2, 3])", "⚠ система вырождена, или размеры A и b не согласованы"},
        {"linsolve([1, 2; 3], [1, 2])", "⚠ linsolve([...], [...])"},
        {"eig([2, 0; 0, 3])", "λ = [2, 3]"},
        {"eig([0, -1; 1, 0])", "λ = [] (1 комплексно-сопряжённых пар не разрешено)"},
        {"eig([1, 2, 3])", "⚠ eig([...]) — квадратная матрица"},
        {"eig([4, 1; 2, 3])", "λ = [5, 2]"},
        // Equal moduli: real eigenvalues all the same.
        {"eig([0, 1; 1, 0])", "λ = [1, -1]"},
        {"eigvec([2, 0; 0, 3])", "V = [1, 0; 0, 1]"},
        {"eigvec([0, -1; 1, 0])", "V = []"},
        {"eigvec([1, 2])", "⚠ eigvec([...]) — квадратная матрица"},
        {"eigsym([1, 2])", "⚠ eigsym([...]) — симметричная квадратная матрица"},
        {"eigsymvec([1, 2; 3])", "⚠ eigsymvec([...]) — симметричная квадратная матрица"},
        {"eigsymvec([5])", "V = [1]"},
    });
    expectApprox({
        {"eigsym([2, 1; 1, 2])", "λ = ", {1, 3}, 1e-12},
        {"eigsymvec([2, 1; 1, 2])", "V = ", {0.7071067812, 0.7071067812, -0.7071067812, 0.7071067812}, 1e-9},
    });
}

TEST(VectorsMatrices, SizesAreBounded) {
    EXPECT_EQ(ScriptEvaluator().run(QStringLiteral("eye(100)")).count(QLatin1Char(',')), 100 * 100 - 100);
    EXPECT_TRUE(ScriptEvaluator()
                    .run(QStringLiteral("eig(%1)").arg(onesLiteral(30)))
                    .startsWith(QStringLiteral("λ = [30")));
}

TEST(VectorsMatrices, AnswerRecording) {
    ScriptEvaluator ev;
    ev.run(QStringLiteral("det([1, 2; 3, 4])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), -2);
    ev.run(QStringLiteral("transpose([1, 2; 3, 4])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), -2);
    ev.run(QStringLiteral("cross(1, 0, 0, 0, 1, 0)"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 1);
    ev.run(QStringLiteral("inv(1, 2, 3, 4)"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), -2);
    ev.run(QStringLiteral("eig([2, 0; 0, 3])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    ev.run(QStringLiteral("eig([0, -1; 1, 0])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    ev.run(QStringLiteral("a = 2"));
    EXPECT_EQ(ev.run(QStringLiteral("det([a, 1; 1, a])")), QStringLiteral("det = 3"));
}

TEST(Elementary, Examples) {
    expectLines({
        {"pow(2, 10)", "pow = 1024"},
        {"pow(2, 1/0)", "⚠ pow(основание, степень)"},
        {"logb(8, 2)", "log_2(8) = 3"},
        {"logb(8, 1)", "⚠ logb(число, основание)"},
        {"logb(8, 0)", "⚠ logb(число, основание)"},
        {"nroot(27, 3)", "nroot = 3"},
        {"nroot(-8, 3)", "nroot = -2"},
        {"nroot(-16, 4)", "nroot = NaN"},
        {"nroot(8, 0)", "⚠ nroot(число, степень)"},
        {"atan2(1, 1)", "atan2 = 0.7853981634"},
        {"hypot(3, 4)", "hypot = 5"},
        {"mod(-7, 3)", "mod = -1"},
        {"mod(7, 0)", "⚠ mod(a, b)"},
        {"gcd(12, 18)", "НОД = 6"},
        {"lcm(4, 6)", "НОК = 12"},
        {"gcd(2.5, 5)", "НОД = 1"},
        {"gcd(-12, 18)", "НОД = 6"},
        {"gcd(0, 0)", "НОД = 0"},
        {"lcm(0, 0)", "НОК = 0"},
        {"gcd(1)", "⚠ gcd(a, b)"},
        {"comb(5, 2)", "C(n,k) = 10"},
        {"perm(5, 2)", "A(n,k) = 20"},
        {"comb(5)", "⚠ comb(n, k)"},
        {"fib(10)", "F(10) = 55"},
        {"fib(10.9)", "F(10) = 55"},
        {"fib(91)", "⚠ fib(n), 0 ≤ n ≤ 90"},
        {"fib(-1)", "⚠ fib(n), 0 ≤ n ≤ 90"},
        {"fib(0)", "F(0) = 0"},
        {"fib(1)", "F(1) = 1"},
        {"fib(90)", "F(90) = 2.880067194e+18"},
        {"harmonic(1)", "H(1) = 1"},
        {"harmonic(4)", "H(4) = 2.083333333"},
        {"harmonic(0.5)", "⚠ harmonic(n)"},
        {"harmonic(100000000)", "⚠ harmonic: n не больше 1000000"},
        {"geomsum(1, 2, 10)", "S(10) = 1023"},
        {"geomsum(3, 1, 4)", "S(4) = 12"},
        {"geomsum(1, 2, 2.5)", "S(2) = 4.656854249"},
        {"arithsum(1, 1, 100)", "S(100) = 5050"},
        {"npv(0.1, 110)", "NPV = 100"},
        {"npv(0.1, 110, 121)", "NPV = 200"},
        {"npv(0.1)", "⚠ npv(ставка, поток, поток, …)"},
        {"csolve(1, 0, 1)", "x = [i, -i]"},
        {"csolve(0, 1, 1)", "⚠ csolve(a,b,c) — a ≠ 0, корни ax²+bx+c=0"},
        {"csolve(1, -3, 2)", "x = [2, 1]"},
        {"csolve(1, 2, 5)", "x = [-1 + 2i, -1 - 2i]"},
        {"csqrt(-4, 0)", "csqrt = 2i"},
        {"cexp(0, 3.141592653589793)", "cexp = -1"},
        {"clog(1, 0)", "clog = 0"},
        {"csin(1)", "⚠ csin(Re, Im)"},
        {"ccos(0, 0)", "ccos = 1"},
        {"cpow(0, 1, 2, 0)", "cpow = -1"},
        {"cpow(0, 1, 2)", "⚠ cpow(Re_осн, Im_осн, Re_показ, Im_показ)"},
        {"polyval([1, 2, 3], 2)", "p(2) = 17"},
        {"polyval([1, 2; 3, 4], 2)", "⚠ polyval([c0,…,cn], x)"},
        {"roots([2, -3, 1])", "roots = [2, 1]"},
        {"roots([1, 0, 1])", "roots = [] (1 комплексно-сопряжённых пар не разрешено)"},
        {"roots([1, 0])", "⚠ не удалось найти корни"},
        {"roots([5])", "⚠ roots([c0,…,cn]) — старший коэффициент ≠ 0"},
        // x² − 1 and x³ − 1: roots of equal modulus separate.
        {"roots([-1, 0, 1])", "roots = [1, -1]"},
        {"roots([-1, 0, 0, 1])", "roots = [1] (1 комплексно-сопряжённых пар не разрешено)"},
        {"roots([-6, 11, -6, 1])", "roots = [3, 2, 1]"},
        {"polyfit(0, 1, 1, 3, 2, 5, 1)", "p = [1, 2]"},
        {"polyfit(0, 1, 1, 1)", "⚠ polyfit — чётное число x,y плюс степень последним аргументом"},
        {"polyfit(0, 1, 1, 3, 2)", "⚠ polyfit — степень должна быть меньше числа точек"},
        {"polyfit(1, 2)", "⚠ polyfit(x1,y1,…,xn,yn, степень)"},
        {"polyfit(1, 1, 1, 2, 1, 3, 1)", "⚠ не удалось найти коэффициенты (точки коллинеарны?)"},
    });
    expectApprox({
        {"comb(50, 25)", "C(n,k) = ", {126410606437752.0}, 1e3},
        {"polyfit(0, 0, 1, 1, 2, 4, 3, 9, 2)", "p = ", {0, 0, 1}, 1e-9},
    });
}

TEST(Elementary, AnswerRecording) {
    ScriptEvaluator ev;
    ev.run(QStringLiteral("roots([2, -3, 1])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    ev.run(QStringLiteral("roots([1, 0, 1])"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    ev.run(QStringLiteral("csolve(1, -3, 2)"));
    EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 2);
    ev.run(QStringLiteral("polyfit(0, 1, 1, 3, 2, 5, 1)"));
    EXPECT_NEAR(ev.vars.value(QStringLiteral("ans")), 1, 1e-12);
}

// Whatever the arguments, a built-in answers quickly.
TEST(NumericBuiltins, HeavyArgumentsStayBounded) {
    const char* lines[] = {
        "sum(sin(x), 0, 1000000)",
        "harmonic(1000000)",
        "binomcdf(1000000000, 500000000, 0.5)",
        "poissoncdf(1000000000, 1000000000)",
        "ode(y, 0, 1, 1, 10000)",
        "nlsolve(x1-1, x2-1, x3-1, x4-1, x5-1, x6-1, x7-1, x8-1, x9-1, x10^2+1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
        "1)",
        "gcd(123456789012345678901234567890, 3)",
        "comb(100000000000000000000, 3)",
    };
    for (const char* line : lines) {
        const auto start = std::chrono::steady_clock::now();
        const QString out = ScriptEvaluator().run(QString::fromUtf8(line));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0) << line << " gave " << out.toStdString();
        EXPECT_FALSE(out.isEmpty()) << line;
    }
}

// Past a size cap a built-in says it is a cap and names the limit (never a usage text the call
// already satisfies); at the limit itself it computes.
TEST(NumericBuiltins, CapsNameTheirLimits) {
    struct Cap {
        QString past;
        const char* expected;
        QString atLimit;
    };
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    const QString ones31 = QStringList(32, QStringLiteral("1")).join(QStringLiteral(", "));
    const QString ones30 = QStringList(31, QStringLiteral("1")).join(QStringLiteral(", "));
    const Cap caps[] = {
        {s("sum(x, 0, 1000001)"), "⚠ sum: число членов не больше 1000001", s("sum(x, 0, 1000000)")},
        {s("prod(1, 1, 1000002)"), "⚠ prod: число членов не больше 1000001", s("prod(1, 1, 1000001)")},
        {s("seriessum(1/x^2, 1, 1000002)"), "⚠ seriessum: число членов не больше 1000001",
         s("seriessum(1/x^2, 1, 1000001)")},
        {s("partial(1/x^2, 1, 1000002)"), "⚠ partial: число членов не больше 1000001",
         s("partial(1/x^2, 1, 1000001)")},
        {s("sum(x, 1000000000000001, 1000000000000001)"), "⚠ sum: границы по модулю не больше 10^15",
         s("sum(x, 1000000000000000, 1000000000000000)")},
        {s("harmonic(1000001)"), "⚠ harmonic: n не больше 1000000", s("harmonic(1000000)")},
        {s("binomcdf(2.5, 1000000, 0.5)"), "⚠ binomcdf: k не больше 999999 при нецелом n",
         s("binomcdf(2.5, 999999, 0.5)")},
        {s("zeros(101, 100)"), "⚠ zeros: число ячеек не больше 10000", s("zeros(100, 100)")},
        {s("ones(1000000000)"), "⚠ ones: число ячеек не больше 10000", s("ones(100)")},
        {s("eye(101)"), "⚠ eye: n не больше 100", s("eye(100)")},
        {s("linspace(0, 1, 10001)"), "⚠ linspace: число точек не больше 10000", s("linspace(0, 1, 10000)")},
        {s("ode(x+y, 0, 1, 1, 10001)"), "⚠ ode: число шагов не больше 10000", s("ode(x+y, 0, 1, 1, 10000)")},
        {nlsolveLine(11), "⚠ nlsolve: число уравнений не больше 10", nlsolveLine(10)},
        {QStringLiteral("eigsym(%1)").arg(onesLiteral(51)), "⚠ eigsym: матрица не больше 50 × 50",
         QStringLiteral("eigsym(%1)").arg(onesLiteral(50))},
        {QStringLiteral("eigsymvec(%1)").arg(onesLiteral(51)), "⚠ eigsymvec: матрица не больше 50 × 50",
         QStringLiteral("eigsymvec(%1)").arg(onesLiteral(50))},
        {QStringLiteral("eig(%1)").arg(onesLiteral(31)), "⚠ eig: матрица не больше 30 × 30",
         QStringLiteral("eig(%1)").arg(onesLiteral(30))},
        {QStringLiteral("eigvec(%1)").arg(onesLiteral(31)), "⚠ eigvec: матрица не больше 30 × 30",
         QStringLiteral("eigvec(%1)").arg(onesLiteral(30))},
        {QStringLiteral("roots([%1])").arg(ones31), "⚠ roots: степень не больше 30",
         QStringLiteral("roots([%1])").arg(ones30)},
        {s("gcd(9007199254740994, 3)"), "⚠ gcd: |a| и |b| не больше 2^53", s("gcd(9007199254740992, 3)")},
        {s("lcm(3, 9007199254740994)"), "⚠ lcm: |a| и |b| не больше 2^53", s("lcm(3, 9007199254740992)")},
    };
    for (const Cap& cap : caps) {
        ScriptEvaluator ev;
        ev.vars.insert(QStringLiteral("ans"), 7);
        EXPECT_FALSE(hasCyrillic(ScriptEvaluator().run(cap.past))) << cap.past.left(60).toStdString();
        tovrika::test::InstalledTranslator installed(russianTable());
        EXPECT_EQ(ev.run(cap.past), QString::fromUtf8(cap.expected)) << cap.past.left(60).toStdString();
        EXPECT_EQ(ev.vars.value(QStringLiteral("ans")), 7) << cap.past.left(60).toStdString();
        const QString computed = ScriptEvaluator().run(cap.atLimit);
        EXPECT_FALSE(computed.startsWith(QStringLiteral("⚠")))
            << cap.atLimit.left(60).toStdString() << " gave " << computed.left(80).toStdString();
    }
}

// Without a table the built-ins speak English; every usage text has its Russian entry, so under
// the Russian table no English word is left but the names of the calls.
TEST(NumericBuiltins, TextsFollowTheInterfaceLanguage) {
    const Line english[] = {
        {"gcd(12, 18)", "gcd = 6"},
        {"mean(1, 2, 3, 4)", "mean = 2.5"},
        {"avg()", "⚠ avg(number, number, …)"},
        {"solve(x^2+1, -5, 5)", "⚠ no root found on [-5; 5] (no change of sign)"},
        {"roots([1, 0, 1])", "roots = [] (1 complex conjugate pairs not resolved)"},
        {"eye(101)", "⚠ eye: n at most 100"},
        {"vangle(1, 0, 0, 1)", "angle = 1.570796327 rad = 90°"},
        {"pseriestest(2.5)", "Σ1/n^2.5 converges (p = 2.5 > 1)"},
    };
    for (const Line& l : english)
        EXPECT_EQ(ScriptEvaluator().run(QString::fromUtf8(l.line)), QString::fromUtf8(l.expected)) << l.line;

    static const QRegularExpression call(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*\\("));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (const Builtin* builtin : allBuiltins()) {
        SCOPED_TRACE(builtin->name.toStdString());
        EXPECT_FALSE(hasCyrillic(builtin->usageText())) << builtin->usageText().toStdString();
        tovrika::test::InstalledTranslator installed(russianTable());
        const QString russian = builtin->usageText();
        EXPECT_FALSE(QString(russian).remove(call).contains(word)) << russian.toStdString();
    }
}
