#include "calculator/engine/Distributions.h"

#include <gtest/gtest.h>

#include <cmath>

using tovrika::Distributions;

TEST(Distributions, ChiSquaredWithOneDegreeIsAProbability) {
    // The density is unbounded at 0; the distribution function must still stay within [0, 1].
    EXPECT_NEAR(Distributions::chiSquaredCdf(1, 1), 0.6826894921370859, 1e-13);
    EXPECT_NEAR(Distributions::chiSquaredCdf(1e-6, 1), 0.0007978844278221254, 1e-15);
    EXPECT_EQ(Distributions::chiSquaredCdf(0, 3), 0);
    EXPECT_EQ(Distributions::chiSquaredCdf(-1, 3), 0);
    EXPECT_NEAR(Distributions::chiSquaredCdf(1e6, 0.5), 1, 1e-15);
}

TEST(Distributions, BinomialThroughLogGamma) {
    EXPECT_DOUBLE_EQ(Distributions::binomialPmf(10, 3, 0.5), 0.1171875);
    EXPECT_DOUBLE_EQ(Distributions::binomialPmf(10, 0, 0), 1);
    EXPECT_EQ(Distributions::binomialPmf(10, 3, 0), 0);
    EXPECT_DOUBLE_EQ(Distributions::binomialPmf(10, 10, 1), 1);
    EXPECT_EQ(Distributions::binomialPmf(10, 11, 0.5), 0);
    // Past n = 170 the factorials overflow; the logarithms do not.
    EXPECT_NEAR(Distributions::binomialPmf(1000, 500, 0.5), 0.025225018178360, 1e-13);
    EXPECT_NEAR(Distributions::binomialPmf(171, 1, 0.5), 171 * std::pow(0.5, 171), 1e-60);
}

TEST(Distributions, CumulativeBinomial) {
    EXPECT_EQ(*Distributions::binomialCdf(10, -1, 0.5), 0); // no outcome is at most −1
    EXPECT_EQ(*Distributions::binomialCdf(10, 10, 0.5), 1);
    EXPECT_EQ(*Distributions::binomialCdf(10, 25, 0.5), 1);
    EXPECT_NEAR(*Distributions::binomialCdf(10, 3, 0.5), 176.0 / 1024, 1e-15);
    EXPECT_NEAR(*Distributions::binomialCdf(1e5, 5e4, 0.5), 0.501261563107098, 1e-12);
    // At n = 10^12 the central term is √(2/(πn))·(1 − 1/(4n)), and by symmetry
    // P(X ≤ n/2) = (1 + P(X = n/2)) / 2.
    const double central = std::sqrt(2 / (3.141592653589793 * 1e12)) * (1 - 1 / 4e12);
    EXPECT_NEAR(Distributions::binomialPmf(1e12, 5e11, 0.5), central, 2e-20);
    EXPECT_NEAR(*Distributions::binomialCdf(1e12, 5e11, 0.5), 0.5 + central / 2, 1e-9);
    EXPECT_EQ(*Distributions::binomialCdf(10, 3, 0), 1);
    EXPECT_EQ(*Distributions::binomialCdf(10, 3, 1), 0);
    // A real n sums the terms, within a bound.
    EXPECT_NEAR(*Distributions::binomialCdf(2.5, 1, 0.5),
                Distributions::binomialPmf(2.5, 0, 0.5) + Distributions::binomialPmf(2.5, 1, 0.5), 1e-15);
    EXPECT_FALSE(Distributions::binomialCdf(2.5, 1e7, 0.5));
}

TEST(Distributions, Poisson) {
    EXPECT_EQ(Distributions::poissonPmf(0, 0), 1);
    EXPECT_EQ(Distributions::poissonPmf(3, 0), 0);
    EXPECT_NEAR(Distributions::poissonPmf(2, 3), 4.5 * std::exp(-3.0), 1e-15);
    EXPECT_EQ(Distributions::poissonCdf(-2, 3), 0);
    EXPECT_EQ(Distributions::poissonCdf(0, 0), 1);
    EXPECT_NEAR(Distributions::poissonCdf(2, 3), 8.5 * std::exp(-3.0), 1e-15);
    EXPECT_NEAR(Distributions::poissonCdf(1e8, 1e8), 0.5000265961519927, 1e-12); // no loop over 1e8 terms
    EXPECT_NEAR(Distributions::poissonCdf(1e11, 1e11), 0.500000841044174, 1e-10);
    EXPECT_NEAR(Distributions::chiSquaredCdf(1e12, 1e12), 0.5000001880631945, 1e-10);
}

TEST(Distributions, NormalAndStudent) {
    EXPECT_EQ(Distributions::normalCdf(0, 0, 1), 0.5);
    EXPECT_NEAR(Distributions::normalPdf(0, 0, 1), 0.3989422804014327, 1e-16);
    EXPECT_NEAR(Distributions::normalCdf(-10, 0, 1), 7.619853024160527e-24, 1e-36);
    EXPECT_EQ(Distributions::studentCdf(0, 5), 0.5);
    EXPECT_NEAR(Distributions::studentCdf(1, 1), 0.75, 1e-15);
    EXPECT_NEAR(Distributions::studentCdf(-1, 1), 0.25, 1e-15);
    // Far out the distribution function is still accurate (an integral over a fixed grid is not).
    EXPECT_NEAR(Distributions::studentCdf(1000, 1), 1 - std::atan(1.0 / 1000) / 3.141592653589793, 1e-14);
    EXPECT_NEAR(Distributions::studentPdf(0, 1), 1 / 3.141592653589793, 1e-15);
    EXPECT_GT(Distributions::studentPdf(0, 1e6), 0.39); // no overflow of Γ for large ν
}
