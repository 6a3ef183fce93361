#include "calculator/engine/Distributions.h"

#include <cmath>
#include <limits>

namespace tovrika {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = 1e-300;
constexpr double epsilon = 1e-16;
// Enough for every argument the calculator can pass to converge; past it the value is not a number.
constexpr int maxIterations = 1000000;

// x·ln(y) with the convention 0·ln(0) = 0 (so p^0 = 1 even for p = 0).
double xLogY(double x, double y) {
    return x == 0 ? 0.0 : x * std::log(y);
}

// ln Γ(n + 1) − (n + ½)·ln n + n − ln √(2π): the error of Stirling's formula, without the cancellation
// of subtracting two large logarithms.
double stirlingError(double n) {
    constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680, s4 = 1.0 / 1188;
    if (n <= 15) return std::lgamma(n + 1) - (n + 0.5) * std::log(n) + n - 0.91893853320467274178;
    const double nn = n * n;
    if (n > 500) return (s0 - s1 / nn) / n;
    if (n > 80) return (s0 - (s1 - s2 / nn) / nn) / n;
    if (n > 35) return (s0 - (s1 - (s2 - s3 / nn) / nn) / nn) / n;
    return (s0 - (s1 - (s2 - (s3 - s4 / nn) / nn) / nn) / nn) / n;
}

// x·ln(x/m) + m − x, accurate also when x and m are close.
double deviance(double x, double m) {
    if (std::fabs(x - m) < 0.1 * (x + m)) {
        double v = (x - m) / (x + m);
        double sum = (x - m) * v;
        double term = 2 * x * v;
        v *= v;
        for (int j = 1; j < 1000; ++j) {
            term *= v;
            const double next = sum + term / (2 * j + 1);
            if (next == sum) return next;
            sum = next;
        }
    }
    return x * std::log(x / m) + m - x;
}

// x^a·e^(−x)/Γ(a) for a, x > 0.
double gammaFront(double a, double x) {
    return a * std::exp(-stirlingError(a) - deviance(a, x)) / std::sqrt(2 * 3.141592653589793 * a);
}

// Γ(a+b+1)/(Γ(a+1)·Γ(b+1))·x^a·y^b for a, b, x, y > 0 (y = 1 − x): the binomial term of a
// successes in a + b trials, through Stirling's error and the deviance.
double binomialTerm(double a, double b, double x, double y) {
    const double n = a + b;
    const double logCore =
        stirlingError(n) - stirlingError(a) - stirlingError(b) - deviance(a, n * x) - deviance(b, n * y);
    const double logScale = std::log(2 * 3.141592653589793) + std::log(a) + std::log(b) - std::log(n);
    return std::exp(logCore - 0.5 * logScale);
}

// x^a·y^b·Γ(a+b)/(Γ(a)·Γ(b)).
double betaFront(double a, double b, double x, double y) {
    return a * b / (a + b) * binomialTerm(a, b, x, y);
}

// Past this shape the series and fractions need too many terms; the Wilson–Hilferty normal
// approximation is then accurate to about 1/a.
constexpr double largeShape = 1e10;

double wilsonHilferty(double a, double x, bool upper) {
    const double z = (std::cbrt(x / a) - (1 - 1 / (9 * a))) * std::sqrt(9 * a);
    return 0.5 * std::erfc((upper ? z : -z) / 1.4142135623730951);
}

double gammaSeries(double a, double x) {
    double sum = 1 / a, term = sum, ap = a;
    for (int n = 0; n < maxIterations; ++n) {
        ap += 1;
        term *= x / ap;
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * epsilon) return sum * gammaFront(a, x);
    }
    return nan;
}

// Q(a, x) by the modified Lentz continued fraction.
double gammaContinuedFraction(double a, double x) {
    double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
    for (int i = 1; i < maxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny) d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < epsilon) return gammaFront(a, x) * h;
    }
    return nan;
}

double betaContinuedFraction(double a, double b, double x) {
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < tiny) d = tiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m < maxIterations; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < epsilon) return h;
    }
    return nan;
}

bool isWhole(double x) {
    return std::isfinite(x) && x == std::floor(x);
}

} // namespace

double Distributions::logGamma(double x, int* sign) {
    int s = 1;
    const double value = lgamma_r(x, &s);
    if (sign) *sign = s;
    return value;
}

double Distributions::gammaP(double a, double x) {
    if (std::isnan(a) || std::isnan(x) || a <= 0 || x < 0) return nan;
    if (x == 0) return 0;
    if (std::isinf(x)) return 1;
    if (a > largeShape) return wilsonHilferty(a, x, false);
    return x < a + 1 ? gammaSeries(a, x) : 1 - gammaContinuedFraction(a, x);
}

double Distributions::gammaQ(double a, double x) {
    if (std::isnan(a) || std::isnan(x) || a <= 0 || x < 0) return nan;
    if (x == 0) return 1;
    if (std::isinf(x)) return 0;
    if (a > largeShape) return wilsonHilferty(a, x, true);
    return x < a + 1 ? 1 - gammaSeries(a, x) : gammaContinuedFraction(a, x);
}

double Distributions::betaI(double a, double b, double x) {
    return betaI(a, b, x, 1 - x);
}

double Distributions::betaI(double a, double b, double x, double y) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || a <= 0 || b <= 0 || x < 0 || x > 1) return nan;
    if (x == 0 || y == 0) return x == 0 ? 0.0 : 1.0;
    const double front = betaFront(a, b, x, y);
    if (x < (a + 1) / (a + b + 2)) return front * betaContinuedFraction(a, b, x) / a;
    return 1 - front * betaContinuedFraction(b, a, y) / b;
}

double Distributions::binomialPmf(double n, double j, double p) {
    // Within the range of the gamma function itself the factorials are exact for whole numbers.
    const auto inRange = [](double x) { return x > 0 && x <= 170; };
    if (inRange(n + 1) && inRange(n - j + 1) && inRange(j + 1))
        return std::tgamma(n + 1) / (std::tgamma(n - j + 1) * std::tgamma(j + 1)) * std::pow(p, j) *
               std::pow(1 - p, n - j);
    // Large counts: Stirling's error and the deviance keep every digit that logarithms of
    // factorials near 1e12 would cancel away.
    if (j > 0 && n - j > 0 && p > 0 && p < 1) return binomialTerm(j, n - j, p, 1 - p);
    int s1 = 1, s2 = 1, s3 = 1;
    const double logCoefficient = logGamma(n + 1, &s1) - logGamma(n - j + 1, &s2) - logGamma(j + 1, &s3);
    const double logValue = logCoefficient + xLogY(j, p) + xLogY(n - j, 1 - p);
    return s1 * s2 * s3 * std::exp(logValue);
}

std::optional<double> Distributions::binomialCdf(double n, double k, double p) {
    if (k < 0) return 0.0;
    if (isWhole(n) && n >= 0) {
        if (k >= n) return 1.0;
        if (p == 0) return 1.0;
        if (p == 1) return 0.0;
        return betaI(n - k, k + 1, 1 - p, p);
    }
    if (k + 1 > maxTerms) return std::nullopt;
    double sum = 0;
    for (double j = 0; j <= k; ++j)
        sum += binomialPmf(n, j, p);
    return sum;
}

double Distributions::poissonPmf(double k, double lambda) {
    if (k > 0 && lambda > 0)
        return std::exp(-stirlingError(k) - deviance(k, lambda)) / std::sqrt(2 * 3.141592653589793 * k);
    int sign = 1;
    const double logFactorial = logGamma(k + 1, &sign);
    return sign * std::exp(-lambda + xLogY(k, lambda) - logFactorial);
}

double Distributions::poissonCdf(double k, double lambda) {
    if (k < 0) return 0;
    if (lambda == 0) return 1;
    return gammaQ(k + 1, lambda);
}

double Distributions::normalPdf(double x, double mu, double sigma) {
    const double z = (x - mu) / sigma;
    return std::exp(-z * z / 2) / (sigma * 2.5066282746310002);
}

double Distributions::normalCdf(double x, double mu, double sigma) {
    // erfc keeps the far lower tail, which (erf + 1) / 2 rounds to 0.
    return 0.5 * std::erfc(-((x - mu) / sigma) / 1.4142135623730951);
}

double Distributions::chiSquaredPdf(double x, double k) {
    if (!(x > 0)) return 0;
    return std::exp(xLogY(k / 2 - 1, x) - x / 2 - logGamma(k / 2) - k / 2 * std::log(2.0));
}

double Distributions::chiSquaredCdf(double x, double k) {
    if (!(x > 0)) return 0;
    return gammaP(k / 2, x / 2);
}

double Distributions::studentPdf(double x, double nu) {
    return std::exp(logGamma((nu + 1) / 2) - logGamma(nu / 2) - 0.5 * std::log(3.141592653589793 * nu) -
                    (nu + 1) / 2 * std::log1p(x * x / nu));
}

double Distributions::studentCdf(double x, double nu) {
    if (std::isnan(x)) return nan;
    if (std::isinf(x)) return x > 0 ? 1 : 0;
    const double tail = 0.5 * betaI(nu / 2, 0.5, nu / (nu + x * x), x * x / (nu + x * x));
    return x >= 0 ? 1 - tail : tail;
}

} // namespace tovrika
