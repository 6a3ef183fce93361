#include "calculator/engine/MatrixMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>

using tovrika::Matrix;
using tovrika::MatrixError;
using tovrika::MatrixMath;

namespace {

QString failure(const tovrika::MatrixResult<Matrix>& r) {
    return r ? QStringLiteral("ok") : r.error().message();
}

// Heap allocations while counting is on (this binary replaces the global operator new).
bool countingAllocations = false;
long allocations = 0;

// Gauss-Jordan over separate row vectors, step by step as the engine does it: the reference its
// solve must match bit for bit.
Matrix referenceSolve(Matrix rows, double threshold) {
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(rows[r][i]) > std::fabs(rows[pivot][i])) pivot = r;
        const double p = rows[pivot][i];
        if (!(std::fabs(p) > threshold)) return {};
        std::swap(rows[pivot], rows[i]);
        for (std::size_t c = i; c < rows[i].size(); ++c)
            rows[i][c] /= p;
        for (std::size_t k = 0; k < n; ++k) {
            const double f = rows[k][i];
            if (k == i || f == 0) continue;
            for (std::size_t c = i; c < rows[k].size(); ++c)
                rows[k][c] -= f * rows[i][c];
        }
    }
    for (auto& row : rows)
        row.erase(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n));
    return rows;
}

Matrix randomMatrix(std::size_t rows, std::size_t columns, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> cell(-10, 10);
    Matrix m(rows, std::vector<double>(columns));
    for (auto& row : m)
        for (double& x : row)
            x = cell(rng);
    return m;
}

} // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(MatrixMathParse, SeparatorsAndLineBreaksReadAlike) {
    const Matrix expected{{1, 2}, {3, 4}};
    for (const char* text :
         {"1 2; 3 4", "1,2;3,4", "1\t2\n\n3 ,,4", "1 2\r\n3 4", "1 2\u20283 4", "  1  2 ;; 3 4 ;",
          "1 2\x0b"
          "3 4"}) {
        const auto m = MatrixMath::parse(QString::fromUtf8(text));
        ASSERT_TRUE(m) << text;
        EXPECT_EQ(*m, expected) << text;
    }
}

TEST(MatrixMathParse, NumberForms) {
    const auto m = MatrixMath::parse(QStringLiteral("+1.5 -2e3 0x10 inf"));
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)[0][0], 1.5);
    EXPECT_EQ((*m)[0][1], -2000);
    EXPECT_EQ((*m)[0][2], 16);
    EXPECT_TRUE(std::isinf((*m)[0][3]));
}

TEST(MatrixMathParse, Failures) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 2; 3", "Sizes do not match: rows have different lengths"},
        {"1 x", "Could not read the matrix: x"},
        {"[1 2]", "Could not read the matrix: [1"},
        {"", "Could not read the matrix: —"},
        {"  , ,, ", "Could not read the matrix: —"},
        {";;", "Could not read the matrix: —"},
        {"1 x; 2 3 4", "Could not read the matrix: x"},
        {"1,5.5.5", "Could not read the matrix: 5.5.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(MatrixMath::parse(QString::fromUtf8(c.text))), QString::fromUtf8(c.message))
            << c.text;
}

TEST(MatrixMathText, Trim) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {2.0, "2"},
        {-0.0, "0"},
        {1.0 / 3, "0.333333"},
        {0.30000000000000004, "0.3"},
        {1e15, "1000000000000000"},
        {2.5, "2.5"},
        {-1234.5, "-1234.5"},
        // Tiny values keep their digits rather than showing as 0 or -0.
        {1e-7, "1e-07"},
        {-1e-7, "-1e-07"},
        {1.234567e-9, "1.23457e-09"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatrixMath::trim(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(MatrixMathText, FormatAlignsColumns) {
    EXPECT_EQ(MatrixMath::format({{1, 2.5}, {10, -3}}), QStringLiteral(" 1  2.5\n10   -3"));
    EXPECT_EQ(MatrixMath::format({}), QString());
    EXPECT_EQ(MatrixMath::size({{1, 2, 3}, {4, 5, 6}}), QStringLiteral("2×3"));
    // A formatted matrix with tiny entries reads back to the same values.
    const Matrix tiny{{1e-9, -2e-8}, {3, 4}};
    const auto back = MatrixMath::parse(MatrixMath::format(tiny));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ((*back)[0][0], 1e-9);
    EXPECT_DOUBLE_EQ((*back)[0][1], -2e-8);
}

TEST(MatrixMathVector, Views) {
    EXPECT_EQ(MatrixMath::vector({{5}}), std::vector<double>{5});
    EXPECT_EQ(MatrixMath::vector({{1}, {2}, {3}}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(MatrixMath::vector({{1, 2, 3}}), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(MatrixMath::vector({{1, 2}, {3, 4}}));
}

TEST(MatrixMathArithmetic, SumsProductsAndSizes) {
    EXPECT_EQ(*MatrixMath::add({{1, 2}}, {{3, 4}}, -1), (Matrix{{-2, -2}}));
    EXPECT_EQ(failure(MatrixMath::add({{1, 2}, {3, 4}}, {{1, 2, 3}, {4, 5, 6}}, 1)),
              QStringLiteral("Sizes do not match: 2×2 / 2×3"));
    EXPECT_EQ(*MatrixMath::multiply({{1, 2}, {3, 4}}, {{5}, {6}}), (Matrix{{17}, {39}}));
    EXPECT_EQ(failure(MatrixMath::multiply({{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {4, 5, 6}})),
              QStringLiteral("Sizes do not match: 2×3 × 2×3"));
    EXPECT_EQ(MatrixMath::scale({{1, -2}}, 3), (Matrix{{3, -6}}));
    EXPECT_TRUE(MatrixMath::scale({}, 3).empty());
    EXPECT_EQ(MatrixMath::transpose({{1, 2, 3}, {4, 5, 6}}), (Matrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_TRUE(MatrixMath::transpose({{}}).empty());
}

TEST(MatrixMathElimination, DeterminantInverseRank) {
    EXPECT_EQ(*MatrixMath::determinant({{1, 2}, {2, 4}}), 0);
    EXPECT_EQ(*MatrixMath::determinant({{0, 1}, {1, 0}}), -1);
    EXPECT_DOUBLE_EQ(*MatrixMath::determinant({{1, 2}, {3, 4}}), -2);
    EXPECT_EQ(MatrixMath::determinant({{1, 2, 3}}).error().message(),
              QStringLiteral("The matrix must be square"));
    EXPECT_EQ(failure(MatrixMath::inverse({{1, 2}, {2, 4}})),
              QStringLiteral("The matrix is singular — no inverse exists"));
    const auto inv = MatrixMath::inverse({{1, 2}, {3, 4}});
    ASSERT_TRUE(inv);
    EXPECT_NEAR((*inv)[0][0], -2, 1e-12);
    EXPECT_NEAR((*inv)[0][1], 1, 1e-12);
    EXPECT_NEAR((*inv)[1][0], 1.5, 1e-12);
    EXPECT_NEAR((*inv)[1][1], -0.5, 1e-12);
    EXPECT_EQ(MatrixMath::rank({{1, 2}, {2, 4}}), 1);
    EXPECT_EQ(MatrixMath::rank({{0, 0}, {0, 0}}), 0);
    EXPECT_EQ(MatrixMath::rank({{1, 2, 3}, {4, 5, 6}}), 2);
    EXPECT_EQ(*MatrixMath::trace({{1, 2}, {3, 4}}), 5);
    EXPECT_FALSE(MatrixMath::trace({{1, 2}}));
}

// The singular tests follow the matrix's scale: a uniformly tiny matrix is regular, and a large
// matrix that is singular up to rounding is singular.
TEST(MatrixMathElimination, ThresholdsFollowScale) {
    const Matrix tiny{{1e-13, 0}, {0, 2e-13}};
    EXPECT_DOUBLE_EQ(*MatrixMath::determinant(tiny), 2e-26);
    const auto inv = MatrixMath::inverse(tiny);
    ASSERT_TRUE(inv);
    EXPECT_DOUBLE_EQ((*inv)[1][1], 5e12);
    EXPECT_EQ(MatrixMath::rank(tiny), 2);
    const auto x = MatrixMath::solve(tiny, {{1e-13}, {4e-13}});
    ASSERT_TRUE(x);
    EXPECT_DOUBLE_EQ((*x)[1][0], 2);

    const Matrix big{{1e20, 2e20}, {1e20, 2e20 + 65536}};
    EXPECT_FALSE(MatrixMath::inverse(big));
    EXPECT_EQ(MatrixMath::rank(big), 1);
    EXPECT_EQ(*MatrixMath::determinant(big), 0);
}

TEST(MatrixMathElimination, Solve) {
    const auto x = MatrixMath::solve({{2, 0}, {0, 4}}, {{2}, {8}});
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (Matrix{{1}, {2}}));
    EXPECT_EQ(failure(MatrixMath::solve({{1, 2}}, {{1}})), QStringLiteral("The matrix must be square"));
    EXPECT_EQ(failure(MatrixMath::solve({{1, 0}, {0, 1}}, {{1}})),
              QStringLiteral("Sizes do not match: 2×2 / 1×1"));
    EXPECT_EQ(failure(MatrixMath::solve({{1, 1}, {1, 1}}, {{1}, {2}})),
              QStringLiteral("The matrix is singular — no inverse exists"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(MatrixMath::inverse({{nan, 0}, {0, 1}}));
}

TEST(MatrixMathVectors, DotCrossNormAngle) {
    EXPECT_EQ(*MatrixMath::dot({{1, 2, 3}}, {{4}, {5}, {6}}), 32);
    EXPECT_EQ(MatrixMath::dot({{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}).error().message(),
              QStringLiteral("Sizes do not match: both operands must be vectors"));
    EXPECT_EQ(MatrixMath::dot({{1, 2, 3}}, {{1, 2}}).error().message(),
              QStringLiteral("Sizes do not match: 3 / 2"));
    EXPECT_EQ(*MatrixMath::cross({{1, 0, 0}}, {{0, 1, 0}}), (Matrix{{0, 0, 1}}));
    EXPECT_EQ(failure(MatrixMath::cross({{1, 0}}, {{0, 1}})),
              QStringLiteral("The cross product needs two 3-component vectors"));
    EXPECT_EQ(*MatrixMath::norm({{3}, {4}}), 5);
    EXPECT_EQ(MatrixMath::norm({{1, 2}, {3, 4}}).error().message(),
              QStringLiteral("Sizes do not match: the operand must be a vector"));
    EXPECT_DOUBLE_EQ(*MatrixMath::angle({{1, 0}}, {{0, 1}}), 90);
    EXPECT_NEAR(*MatrixMath::angle({{1, 1}}, {{2, 2}}), 0, 1e-5);
    EXPECT_EQ(MatrixMath::angle({{0, 0}}, {{0, 1}}).error().message(),
              QStringLiteral("Sizes do not match: zero vector"));
}

TEST(MatrixMathCompanion, Forms) {
    EXPECT_EQ(*MatrixMath::companionMatrix({3, 2}), (Matrix{{-1.5}}));
    EXPECT_EQ(*MatrixMath::companionMatrix({2, -3, 1}), (Matrix{{0, -2}, {1, 3}}));
    EXPECT_EQ(failure(MatrixMath::companionMatrix({1, 0})), QStringLiteral("Could not read the matrix: —"));
    EXPECT_FALSE(MatrixMath::companionMatrix({5}));
    EXPECT_EQ(MatrixMath::companionMatrix({1, 2}).ok(), true);
}

// The elimination works in one block: solving allocates the block and the result's rows, nothing
// per step or per row of the work.
TEST(MatrixMathElimination, SolveAllocatesNoWorkRows) {
    const std::size_t n = 100;
    const Matrix a = randomMatrix(n, n, 1);
    const Matrix b(n, std::vector<double>{1.0});
    allocations = 0;
    countingAllocations = true;
    const auto x = MatrixMath::solve(a, b);
    countingAllocations = false;
    ASSERT_TRUE(x);
    EXPECT_LE(allocations, long(n) + 2);
}

// Same steps, same pivots, same roundings as the plain elimination over row vectors, for solve
// and inverse, across sizes and right-hand sides.
TEST(MatrixMathElimination, SolveAndInverseMatchThePlainEliminationBitForBit) {
    for (std::size_t n : {1, 2, 3, 7, 16, 33, 100}) {
        for (std::size_t columns : {1, 3}) {
            const Matrix a = randomMatrix(n, n, unsigned(n * 10 + columns));
            const Matrix b = randomMatrix(n, columns, unsigned(n * 10 + columns + 1));
            Matrix augmented = a;
            for (std::size_t i = 0; i < n; ++i)
                augmented[i].insert(augmented[i].end(), b[i].begin(), b[i].end());
            const auto x = MatrixMath::solve(a, b);
            ASSERT_TRUE(x) << n;
            EXPECT_EQ(*x, referenceSolve(augmented, MatrixMath::pivotThreshold(a))) << n << "×" << columns;
        }
        const Matrix a = randomMatrix(n, n, unsigned(n));
        Matrix augmented = a;
        for (std::size_t i = 0; i < n; ++i) {
            augmented[i].resize(2 * n, 0.0);
            augmented[i][n + i] = 1;
        }
        const auto inverse = MatrixMath::inverse(a);
        ASSERT_TRUE(inverse) << n;
        EXPECT_EQ(*inverse, referenceSolve(augmented, MatrixMath::pivotThreshold(a))) << n;
    }
}
