#pragma once
#include <optional>

namespace tovrika {

// Probability distributions and the special functions behind them. Factorials and gamma ratios go
// through logarithms of the gamma function, so large counts do not overflow; the cumulative
// distributions use the regularized incomplete gamma and beta functions instead of summing or
// integrating a density.
struct Distributions {
    // ln|Γ(x)|, with the sign of Γ(x) in *sign.
    static double logGamma(double x, int* sign = nullptr);
    // Regularized lower incomplete gamma P(a, x) and its complement Q(a, x); a > 0, x ≥ 0.
    static double gammaP(double a, double x);
    static double gammaQ(double a, double x);
    // Regularized incomplete beta I_x(a, b); a, b > 0, 0 ≤ x ≤ 1.
    static double betaI(double a, double b, double x);
    // The same with y = 1 − x given separately, for x near 1.
    static double betaI(double a, double b, double x, double y);

    // Γ(n+1) / (Γ(n−j+1)·Γ(j+1)) · p^j · (1−p)^(n−j) for real n.
    static double binomialPmf(double n, double j, double p);
    // P(X ≤ k); absent when n is not a whole number and the sum would need too many terms.
    static std::optional<double> binomialCdf(double n, double k, double p);
    static double poissonPmf(double k, double lambda);
    static double poissonCdf(double k, double lambda);
    static double normalPdf(double x, double mu, double sigma);
    static double normalCdf(double x, double mu, double sigma);
    static double chiSquaredPdf(double x, double k);
    static double chiSquaredCdf(double x, double k);
    static double studentPdf(double x, double nu);
    static double studentCdf(double x, double nu);

    // The most terms a cumulative sum may take.
    static constexpr double maxTerms = 1e6;
};

} // namespace tovrika
