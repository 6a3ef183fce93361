#include "calculator/engine/EigenSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using tovrika::EigenSolver;
using tovrika::Matrix;
using tovrika::MatrixError;

namespace {

constexpr double r2 = 0.7071067811865476;

void expectVectorNear(const std::vector<double>& actual, const std::vector<double>& expected, double tol) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "index " << i;
}

} // namespace

TEST(EigenSolverJacobi, Examples) {
    auto r = EigenSolver::jacobiEigen({{2, 1}, {1, 2}}, 200, 1e-10);
    ASSERT_TRUE(r);
    expectVectorNear(r->values, {1, 3}, 1e-12);
    expectVectorNear(r->vectors[0], {r2, r2}, 1e-12);
    expectVectorNear(r->vectors[1], {-r2, r2}, 1e-12);

    r = EigenSolver::jacobiEigen({{1, 2}, {0, 1}}, 200, 1e-10); // symmetric part [[1,1],[1,1]]
    expectVectorNear(r->values, {0, 2}, 1e-12);

    r = EigenSolver::jacobiEigen({{3, 0, 0}, {0, -1, 0}, {0, 0, 2}}, 200, 1e-10);
    EXPECT_EQ(r->values, (std::vector<double>{3, -1, 2}));
    EXPECT_EQ(r->vectors, (Matrix{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));

    r = EigenSolver::jacobiEigen({{7}}, 200, 1e-10);
    EXPECT_EQ(r->values, std::vector<double>{7});
    EXPECT_EQ(r->vectors, Matrix{{1}});

    r = EigenSolver::jacobiEigen({{0, 0}, {0, 0}}, 200, 1e-10);
    EXPECT_EQ(r->values, (std::vector<double>{0, 0}));
}

TEST(EigenSolverJacobi, TinyMatrixIsNotReadAsDiagonal) {
    const auto r = EigenSolver::jacobiEigen({{0, 1e-11}, {1e-11, 0}}, 200, 1e-10);
    ASSERT_TRUE(r);
    auto values = r->values;
    std::sort(values.begin(), values.end());
    expectVectorNear(values, {-1e-11, 1e-11}, 1e-24);
}

TEST(EigenSolverQR, Examples) {
    struct Case {
        Matrix a;
        std::vector<double> values;
        int pairs;
    } cases[] = {
        {{{2, 0}, {0, 3}}, {2, 3}, 0},
        {{{0, -1}, {1, 0}}, {}, 1},
        {{{0, -2}, {1, 3}}, {2, 1}, 0},
        {{{4, 1}, {2, 3}}, {5, 2}, 0},
        {{{-4.5}}, {-4.5}, 0},
        // Eigenvalues of equal modulus stall the unshifted iteration; they are still real.
        {{{0, 1}, {1, 0}}, {1, -1}, 0},
        {{{0, 1}, {1, 0}}, {1, -1}, 0},
        // x³ − 1: one real root and one complex pair, all of modulus 1.
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {1}, 1},
        // A cyclic shift has a zero subdiagonal but is far from triangular: 1 and a complex pair.
        {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {1}, 1},
        // x⁴ − 1: ±1 and ±i.
        {{{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {1, -1}, 1},
    };
    for (const auto& c : cases) {
        const auto r = EigenSolver::qrEigenvalues(c.a, 1000, 1e-9);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->values, c.values);
        EXPECT_EQ(r->complexPairs, c.pairs);
    }
}

TEST(EigenSolverQR, NotSquare) {
    for (const Matrix& m : {Matrix{{1, 2, 3}, {4, 5, 6}}, Matrix{}, Matrix{{1, 2}, {3}}}) {
        EXPECT_EQ(EigenSolver::qrEigenvalues(m, 1000, 1e-9).error().kind(), MatrixError::Kind::NotSquare);
        EXPECT_EQ(EigenSolver::jacobiEigen(m, 200, 1e-10).error().kind(), MatrixError::Kind::NotSquare);
    }
}

TEST(EigenSolverQR, RandomMatricesAgreeWithCharacteristicPolynomialAndTrace) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> cell(-1, 1);
    for (int trial = 0; trial < 20; ++trial) {
        const std::size_t n = 2 + trial % 6;
        Matrix a(n, std::vector<double>(n));
        for (auto& row : a)
            for (double& x : row)
                x = cell(rng);
        std::vector<EigenSolver::ComplexValue> all;
        ASSERT_TRUE(EigenSolver::hessenbergEigenvalues(a, all));
        double sumRe = 0, trace = 0;
        for (const auto& v : all)
            sumRe += v.re;
        for (std::size_t i = 0; i < n; ++i)
            trace += a[i][i];
        EXPECT_NEAR(sumRe, trace, 1e-9);
        // Every real eigenvalue makes a − λI singular.
        for (const auto& v : all) {
            if (v.im != 0) continue;
            Matrix shifted = a;
            for (std::size_t i = 0; i < n; ++i)
                shifted[i][i] -= v.re;
            EXPECT_NEAR(*tovrika::MatrixMath::determinant(shifted), 0, 1e-9);
        }
    }
}

TEST(EigenSolverInverseIteration, Examples) {
    expectVectorNear(EigenSolver::inverseIteration({{2, 0}, {0, 3}}, 3, 50), {0, 1}, 1e-9);
    auto v = EigenSolver::inverseIteration({{2, 1}, {1, 2}}, 3, 50);
    expectVectorNear({std::fabs(v[0]), std::fabs(v[1])}, {r2, r2}, 1e-9);
    EXPECT_GT(v[0] * v[1], 0);
    v = EigenSolver::inverseIteration({{2, 1}, {1, 2}}, 1, 50);
    expectVectorNear({std::fabs(v[0]), std::fabs(v[1])}, {r2, r2}, 1e-9);
    EXPECT_LT(v[0] * v[1], 0);
    // A large-scale matrix still gets its eigenvector (the shift follows the scale).
    v = EigenSolver::inverseIteration({{2e9, 0}, {0, 3e9}}, 3e9, 50);
    expectVectorNear({std::fabs(v[0]), std::fabs(v[1])}, {0, 1}, 1e-9);
}

TEST(EigenSolverQR, GramSchmidt) {
    const auto [q, r] = EigenSolver::grahmSchmidtQR({{1, 1}, {0, 1}});
    EXPECT_EQ(q, (Matrix{{1, 0}, {0, 1}}));
    EXPECT_EQ(r, (Matrix{{1, 1}, {0, 1}}));
    const auto [q0, r0] = EigenSolver::grahmSchmidtQR({});
    EXPECT_TRUE(q0.empty());
}

// Each column of the Jacobi vectors belongs to the value at the same index, and the columns are
// orthonormal, for random symmetric matrices up to the built-in's largest order.
TEST(EigenSolverJacobi, RandomSymmetricPairsAreConsistent) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> cell(-3, 3);
    for (const std::size_t n : {3u, 8u, 20u, 50u}) {
        Matrix a(n, std::vector<double>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j <= i; ++j)
                a[i][j] = a[j][i] = cell(rng);
        const auto r = EigenSolver::jacobiEigen(a, static_cast<int>(20 * n * n), 1e-10);
        ASSERT_TRUE(r);
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t i = 0; i < n; ++i) {
                double av = 0;
                for (std::size_t j = 0; j < n; ++j)
                    av += a[i][j] * r->vectors[j][k];
                EXPECT_NEAR(av, r->values[k] * r->vectors[i][k], 1e-8) << "n " << n << " column " << k;
            }
            for (std::size_t l = 0; l < n; ++l) {
                double d = 0;
                for (std::size_t i = 0; i < n; ++i)
                    d += r->vectors[i][k] * r->vectors[i][l];
                EXPECT_NEAR(d, k == l ? 1 : 0, 1e-10);
            }
        }
    }
}
