#include "calculator/console/CommandHelp.h"
#include "calculator/engine/NumberText.h"

#include <QCoreApplication>
#include <algorithm>

namespace tovrika {
namespace {

struct Row {
    const char* example;
    const char* description;
};

// clang-format off
constexpr Row kRows[] = {
    {"a = 2+3", QT_TRANSLATE_NOOP("CommandHelp", "assign a variable")},
    {"b = a^2", QT_TRANSLATE_NOOP("CommandHelp", "use a variable in an expression")},
    {"f(x) = sin(2x)", QT_TRANSLATE_NOOP("CommandHelp", "define a function of x")},
    {"plot(sin(x))", QT_TRANSLATE_NOOP("CommandHelp", "draw a graph in the log and open the window")},
    {"latex(diff(x^3, 2))", QT_TRANSLATE_NOOP("CommandHelp", "LaTeX source of the expression (also: latex x^2/3)")},
    {"dot(1,2,3, 4,5,6)", QT_TRANSLATE_NOOP("CommandHelp", "dot product of two vectors")},
    {"cross(1,0,0, 0,1,0)", QT_TRANSLATE_NOOP("CommandHelp", "cross product of two 3D vectors")},
    {"norm(3,4)", QT_TRANSLATE_NOOP("CommandHelp", "length of a vector")},
    {"vangle(1,0, 0,1)", QT_TRANSLATE_NOOP("CommandHelp", "angle between two vectors")},
    {"det(1,2,3,4)", QT_TRANSLATE_NOOP("CommandHelp", "determinant: 4 numbers (2×2) or 9 (3×3)")},
    {"inv(1,2,3,4)", QT_TRANSLATE_NOOP("CommandHelp", "inverse of a 2×2 matrix")},
    {"linsolve(2,1,5, 1,-1,1)", QT_TRANSLATE_NOOP("CommandHelp", "system of equations: 6 numbers (2×2) or 12 (3×3)")},
    {"ode(x+y, 0, 1, 1)", QT_TRANSLATE_NOOP("CommandHelp", "Cauchy problem y' = f(x,y), Runge–Kutta 4")},
    {"arclen(x^2, 0, 1)", QT_TRANSLATE_NOOP("CommandHelp", "arc length of a curve")},
    {"seriessum(1/n^2, 1, 1000)", QT_TRANSLATE_NOOP("CommandHelp", "sum of a series over n")},
    {"fib(20)", QT_TRANSLATE_NOOP("CommandHelp", "Fibonacci number")},
    {"harmonic(100)", QT_TRANSLATE_NOOP("CommandHelp", "harmonic number")},
    {"geomsum(1, 0.5, 10)", QT_TRANSLATE_NOOP("CommandHelp", "sum of a geometric progression")},
    {"arithsum(1, 2, 10)", QT_TRANSLATE_NOOP("CommandHelp", "sum of an arithmetic progression")},
    {"binom(10, 3, 0.5)", QT_TRANSLATE_NOOP("CommandHelp", "binomial probability")},
    {"binomcdf(10, 3, 0.5)", QT_TRANSLATE_NOOP("CommandHelp", "binomial cumulative probability")},
    {"poisson(2, 3)", QT_TRANSLATE_NOOP("CommandHelp", "Poisson probability")},
    {"normcdf(1, 0, 1)", QT_TRANSLATE_NOOP("CommandHelp", "normal cumulative distribution")},
    {"normpdf(1, 0, 1)", QT_TRANSLATE_NOOP("CommandHelp", "normal probability density")},
    {"expon(1, 0.5)", QT_TRANSLATE_NOOP("CommandHelp", "exponential distribution")},
    {"bayes(0.1, 0.9, 0.2)", QT_TRANSLATE_NOOP("CommandHelp", "Bayes formula P(A|B)")},
    {"covar(1,2,3, 2,4,6)", QT_TRANSLATE_NOOP("CommandHelp", "covariance of two samples")},
    {"corr(1,2,3, 2,4,6)", QT_TRANSLATE_NOOP("CommandHelp", "correlation of two samples")},
    {"plot3d(sin(x)*cos(y), -3, 3, -3, 3)", QT_TRANSLATE_NOOP("CommandHelp", "3D surface as a heat map")},
    {"plotnorm(0, 1)", QT_TRANSLATE_NOOP("CommandHelp", "plot of the normal distribution")},
    {"plotbinom(20, 0.5)", QT_TRANSLATE_NOOP("CommandHelp", "bar chart of the binomial distribution")},
    {"plotpoisson(3)", QT_TRANSLATE_NOOP("CommandHelp", "bar chart of the Poisson distribution")},
    {"vars", QT_TRANSLATE_NOOP("CommandHelp", "list variables and functions")},
    {"clear", QT_TRANSLATE_NOOP("CommandHelp", "clear variables and functions")},
    {"pi", QT_TRANSLATE_NOOP("CommandHelp", "constant π")},
    {"e", QT_TRANSLATE_NOOP("CommandHelp", "constant e")},
    {"sqrt(x)", QT_TRANSLATE_NOOP("CommandHelp", "square root")},
    {"abs(x)", QT_TRANSLATE_NOOP("CommandHelp", "absolute value")},
    {"exp(x)", QT_TRANSLATE_NOOP("CommandHelp", "exponential function")},
    {"ln(x)", QT_TRANSLATE_NOOP("CommandHelp", "natural logarithm")},
    {"log(x)", QT_TRANSLATE_NOOP("CommandHelp", "decimal logarithm")},
    {"sin(x)", QT_TRANSLATE_NOOP("CommandHelp", "sine")},
    {"cos(x)", QT_TRANSLATE_NOOP("CommandHelp", "cosine")},
    {"tan(x)", QT_TRANSLATE_NOOP("CommandHelp", "tangent")},
    {"asin(x)", QT_TRANSLATE_NOOP("CommandHelp", "arcsine")},
    {"acos(x)", QT_TRANSLATE_NOOP("CommandHelp", "arccosine")},
    {"atan(x)", QT_TRANSLATE_NOOP("CommandHelp", "arctangent")},
    {"sinh(x)", QT_TRANSLATE_NOOP("CommandHelp", "hyperbolic sine")},
    {"cosh(x)", QT_TRANSLATE_NOOP("CommandHelp", "hyperbolic cosine")},
    {"tanh(x)", QT_TRANSLATE_NOOP("CommandHelp", "hyperbolic tangent")},
    {"floor(x)", QT_TRANSLATE_NOOP("CommandHelp", "round down")},
    {"ceil(x)", QT_TRANSLATE_NOOP("CommandHelp", "round up")},
    {"round(x)", QT_TRANSLATE_NOOP("CommandHelp", "round to the nearest integer")},
    {"2x", QT_TRANSLATE_NOOP("CommandHelp", "implicit multiplication: 2x = 2*x")},
    {"x^3", QT_TRANSLATE_NOOP("CommandHelp", "power")},
    {"integrate(sin(x), 0, pi)", QT_TRANSLATE_NOOP("CommandHelp", "definite integral (Simpson)")},
    {"diff(x^3, 2)", QT_TRANSLATE_NOOP("CommandHelp", "derivative at a point")},
    {"solve(x^2-2, 0, 5)", QT_TRANSLATE_NOOP("CommandHelp", "root on an interval (bisection)")},
    {"sum(1/x^2, 1, 100)", QT_TRANSLATE_NOOP("CommandHelp", "sum over integer k")},
    {"prod(x, 1, 6)", QT_TRANSLATE_NOOP("CommandHelp", "product over integer k")},
    {"log2(x)", QT_TRANSLATE_NOOP("CommandHelp", "binary logarithm")},
    {"cbrt(x)", QT_TRANSLATE_NOOP("CommandHelp", "cube root")},
    {"fact(x)", QT_TRANSLATE_NOOP("CommandHelp", "factorial (via gamma)")},
    {"gamma(x)", QT_TRANSLATE_NOOP("CommandHelp", "gamma function")},
    {"sign(x)", QT_TRANSLATE_NOOP("CommandHelp", "sign of a number")},
    {"trunc(x)", QT_TRANSLATE_NOOP("CommandHelp", "integer part")},
    {"asinh(x)", QT_TRANSLATE_NOOP("CommandHelp", "inverse hyperbolic sine")},
    {"acosh(x)", QT_TRANSLATE_NOOP("CommandHelp", "inverse hyperbolic cosine")},
    {"atanh(x)", QT_TRANSLATE_NOOP("CommandHelp", "inverse hyperbolic tangent")},
    {"sec(x)", QT_TRANSLATE_NOOP("CommandHelp", "secant")},
    {"csc(x)", QT_TRANSLATE_NOOP("CommandHelp", "cosecant")},
    {"cot(x)", QT_TRANSLATE_NOOP("CommandHelp", "cotangent")},
    {"deg(x)", QT_TRANSLATE_NOOP("CommandHelp", "radians to degrees")},
    {"rad(x)", QT_TRANSLATE_NOOP("CommandHelp", "degrees to radians")},
    {"pow(2, 10)", QT_TRANSLATE_NOOP("CommandHelp", "power of a number")},
    {"logb(8, 2)", QT_TRANSLATE_NOOP("CommandHelp", "logarithm to a base")},
    {"nroot(27, 3)", QT_TRANSLATE_NOOP("CommandHelp", "root of degree n")},
    {"atan2(1, 1)", QT_TRANSLATE_NOOP("CommandHelp", "angle of the point (x, y)")},
    {"hypot(3, 4)", QT_TRANSLATE_NOOP("CommandHelp", "hypotenuse")},
    {"mod(10, 3)", QT_TRANSLATE_NOOP("CommandHelp", "remainder of a division")},
    {"gcd(12, 18)", QT_TRANSLATE_NOOP("CommandHelp", "greatest common divisor")},
    {"lcm(4, 6)", QT_TRANSLATE_NOOP("CommandHelp", "least common multiple")},
    {"comb(10, 3)", QT_TRANSLATE_NOOP("CommandHelp", "combinations")},
    {"perm(10, 3)", QT_TRANSLATE_NOOP("CommandHelp", "permutations")},
    {"limit(sin(x)/x, 0)", QT_TRANSLATE_NOOP("CommandHelp", "limit at a point")},
    {"npv(0.1, 100, 200)", QT_TRANSLATE_NOOP("CommandHelp", "net present value")},
    {"mean(1, 2, 3)", QT_TRANSLATE_NOOP("CommandHelp", "arithmetic mean")},
    {"median(1, 2, 10)", QT_TRANSLATE_NOOP("CommandHelp", "median")},
    {"std(1, 2, 3)", QT_TRANSLATE_NOOP("CommandHelp", "sample standard deviation")},
    {"variance(1, 2, 3)", QT_TRANSLATE_NOOP("CommandHelp", "sample variance")},
    {"min(3, 1, 2)", QT_TRANSLATE_NOOP("CommandHelp", "smallest value")},
    {"max(3, 1, 2)", QT_TRANSLATE_NOOP("CommandHelp", "largest value")},
    {"range(3, 1, 9)", QT_TRANSLATE_NOOP("CommandHelp", "range of values")},
    {"tau", QT_TRANSLATE_NOOP("CommandHelp", "constant τ = 2π")},
    {"phi", QT_TRANSLATE_NOOP("CommandHelp", "golden ratio φ")},
    {"c", QT_TRANSLATE_NOOP("CommandHelp", "speed of light, m/s")},
    {"g", QT_TRANSLATE_NOOP("CommandHelp", "standard gravity, m/s²")},
    {"hP", QT_TRANSLATE_NOOP("CommandHelp", "Planck constant, J·s")},
    {"hbar", QT_TRANSLATE_NOOP("CommandHelp", "reduced Planck constant, J·s")},
    {"NA", QT_TRANSLATE_NOOP("CommandHelp", "Avogadro constant, 1/mol")},
    {"kB", QT_TRANSLATE_NOOP("CommandHelp", "Boltzmann constant, J/K")},
    {"Rgas", QT_TRANSLATE_NOOP("CommandHelp", "gas constant, J/(mol·K)")},
    {"eV", QT_TRANSLATE_NOOP("CommandHelp", "electronvolt, J")},
    {"me", QT_TRANSLATE_NOOP("CommandHelp", "electron mass, kg")},
    {"mp", QT_TRANSLATE_NOOP("CommandHelp", "proton mass, kg")},
    {"G", QT_TRANSLATE_NOOP("CommandHelp", "gravitational constant")},
    {"det([1,2;3,4])", QT_TRANSLATE_NOOP("CommandHelp", "determinant of an N×N matrix")},
    {"inv([1,2;3,4])", QT_TRANSLATE_NOOP("CommandHelp", "inverse of an N×N matrix")},
    {"rank([1,2;3,4])", QT_TRANSLATE_NOOP("CommandHelp", "rank of a matrix")},
    {"trace([1,2;3,4])", QT_TRANSLATE_NOOP("CommandHelp", "trace of a matrix")},
    {"transpose([1,2;3,4])", QT_TRANSLATE_NOOP("CommandHelp", "transposed matrix")},
    {"matmul([1,2;3,4], [5,6;7,8])", QT_TRANSLATE_NOOP("CommandHelp", "product of two matrices")},
    {"linsolve([1,1;0,2], [3;4])", QT_TRANSLATE_NOOP("CommandHelp", "solve a linear system A·x = b, any N×N")},
    {"zeros(2,3)", QT_TRANSLATE_NOOP("CommandHelp", "matrix of zeros")},
    {"ones(2,3)", QT_TRANSLATE_NOOP("CommandHelp", "matrix of ones")},
    {"eye(3)", QT_TRANSLATE_NOOP("CommandHelp", "identity matrix")},
    {"linspace(0,1,5)", QT_TRANSLATE_NOOP("CommandHelp", "evenly spaced numbers")},
    {"eigsym([2,1;1,2])", QT_TRANSLATE_NOOP("CommandHelp", "eigenvalues of a symmetric matrix")},
    {"eigsymvec([2,1;1,2])", QT_TRANSLATE_NOOP("CommandHelp", "eigenvectors of a symmetric matrix")},
    {"eig([2,1;1,2])", QT_TRANSLATE_NOOP("CommandHelp", "eigenvalues of a matrix")},
    {"eigvec([2,1;1,2])", QT_TRANSLATE_NOOP("CommandHelp", "eigenvectors of a matrix")},
    {"(3+4i)*(1-2i)", QT_TRANSLATE_NOOP("CommandHelp", "complex arithmetic — i or j is the imaginary unit")},
    {"csolve(1,0,1)", QT_TRANSLATE_NOOP("CommandHelp", "complex roots of a quadratic")},
    {"csqrt(-1,0)", QT_TRANSLATE_NOOP("CommandHelp", "complex square root (Re, Im)")},
    {"cexp(0,3.14)", QT_TRANSLATE_NOOP("CommandHelp", "complex exponential (Re, Im)")},
    {"clog(-1,0)", QT_TRANSLATE_NOOP("CommandHelp", "complex logarithm (Re, Im)")},
    {"cpow(0,1, 0,1)", QT_TRANSLATE_NOOP("CommandHelp", "complex power (Re,Im base, Re,Im exponent)")},
    {"nlsolve(x1^2+x2^2-25, x1-x2-1, 3, 2)", QT_TRANSLATE_NOOP("CommandHelp", "nonlinear system (Newton's method)")},
    {"taylor(sin(x), 0, 4)", QT_TRANSLATE_NOOP("CommandHelp", "Taylor series coefficients at a point (n ≤ 6)")},
    {"zscore(70, 60, 5)", QT_TRANSLATE_NOOP("CommandHelp", "standard score")},
    {"uniformcdf(5, 0, 10)", QT_TRANSLATE_NOOP("CommandHelp", "uniform cumulative distribution")},
    {"chi2cdf(3, 2)", QT_TRANSLATE_NOOP("CommandHelp", "chi-squared cumulative distribution")},
    {"tcdf(1, 5)", QT_TRANSLATE_NOOP("CommandHelp", "Student's t cumulative distribution")},
    {"norminv(0.5, 0, 1)", QT_TRANSLATE_NOOP("CommandHelp", "inverse of the normal distribution")},
    {"expect(0,0.5, 1,0.5)", QT_TRANSLATE_NOOP("CommandHelp", "expected value and variance of a discrete distribution")},
    {"pseriestest(2)", QT_TRANSLATE_NOOP("CommandHelp", "convergence of the p-series")},
    {"ratiotest(2^x, 1)", QT_TRANSLATE_NOOP("CommandHelp", "ratio test of a series")},
    {"polyval([1,2,3], 2)", QT_TRANSLATE_NOOP("CommandHelp", "value of a polynomial")},
    {"roots([6,-5,1])", QT_TRANSLATE_NOOP("CommandHelp", "roots of a polynomial")},
    {"polyfit(0,1, 1,3, 2,5, 1)", QT_TRANSLATE_NOOP("CommandHelp", "least-squares polynomial fit")},
};
// clang-format on

QString lowerTrimmed(const QString& text) {
    return ScriptEvaluator::trimHorizontal(text).toLower();
}

bool byLowerName(const QString& a, const QString& b) {
    return a.toLower() < b.toLower();
}

} // namespace

QList<CommandHelpRow> makeCommandHelp() {
    QList<CommandHelpRow> out;
    for (const Row& r : kRows)
        out.append({QString::fromUtf8(r.example), QCoreApplication::translate("CommandHelp", r.description)});
    return out;
}

const QList<CommandHelpRow>& consoleCommandHelp() {
    static const QList<CommandHelpRow> rows = makeCommandHelp();
    return rows;
}

QList<CommandHelpRow> filterCommandHelp(const QList<CommandHelpRow>& rows, const QString& query) {
    const QString q = lowerTrimmed(query);
    if (q.isEmpty()) return rows;
    QList<CommandHelpRow> out;
    for (const CommandHelpRow& row : rows)
        if (row.example.toLower().contains(q) || row.description.toLower().contains(q)) out.append(row);
    return out;
}

QList<VariableMenuItem> variablesMenu(const ScriptVars& vars, const ScriptFunctions& functions) {
    QStringList names;
    for (auto it = vars.begin(); it != vars.end(); ++it)
        if (it.key() != QLatin1String("pi") && it.key() != QLatin1String("e")) names.append(it.key());
    std::stable_sort(names.begin(), names.end(), byLowerName);
    QStringList user, constants;
    for (const QString& n : names)
        (ScriptEvaluator::baseVars().contains(n) ? constants : user).append(n);
    QStringList funcNames = functions.keys();
    std::stable_sort(funcNames.begin(), funcNames.end(), byLowerName);

    QList<VariableMenuItem> items;
    auto variable = [&](const QString& n) {
        items.append({n + QStringLiteral(" = ") + formatNumber(vars.value(n)), n, true});
    };
    for (const QString& n : user)
        variable(n);
    if (!user.isEmpty() && !funcNames.isEmpty()) items.append(VariableMenuItem{});
    for (const QString& n : funcNames)
        items.append({n + QStringLiteral("(x) = ") + functions.value(n), n, true});
    if (!constants.isEmpty() && (!user.isEmpty() || !funcNames.isEmpty())) items.append(VariableMenuItem{});
    for (const QString& n : constants)
        variable(n);
    if (items.isEmpty())
        items.append({QCoreApplication::translate("CommandHelp", "No variables yet"), QString(), false});
    return items;
}

} // namespace tovrika
