#include "calculator/engine/NewtonSolver.h"

#include <gtest/gtest.h>

#include <cmath>

using tovrika::NewtonSolver;
using Vec = std::vector<double>;

namespace {

struct Counted {
    int calls = 0;
    NewtonSolver::Equation wrap(std::function<double(const Vec&)> f) {
        return [this, f](const Vec& x) {
            ++calls;
            return f(x);
        };
    }
};

NewtonSolver::SolveError errorOf(const NewtonSolver::Result& r) {
    return std::get<NewtonSolver::SolveError>(r);
}

} // namespace

TEST(NewtonSolver, SquareRootOfTwoInFourSteps) {
    Counted counter;
    const auto r =
        NewtonSolver::solve({counter.wrap([](const Vec& x) { return x[0] * x[0] - 2; })}, {1}, 100, 1e-10);
    ASSERT_TRUE(std::holds_alternative<Vec>(r));
    EXPECT_NEAR(std::get<Vec>(r)[0], std::sqrt(2.0), 1e-10);
    EXPECT_EQ(counter.calls, 4 * 3 + 1); // four full iterations (1 + 2 calls each), then the fifth test
}

TEST(NewtonSolver, LinearSystem) {
    const auto r = NewtonSolver::solve(
        {[](const Vec& x) { return x[0] + x[1] - 3; }, [](const Vec& x) { return x[0] - x[1] - 1; }}, {0, 0},
        100, 1e-10);
    ASSERT_TRUE(std::holds_alternative<Vec>(r));
    EXPECT_NEAR(std::get<Vec>(r)[0], 2, 1e-10);
    EXPECT_NEAR(std::get<Vec>(r)[1], 1, 1e-10);
}

TEST(NewtonSolver, ExactInitialReturnsUnchangedWithoutJacobian) {
    Counted counter;
    const auto r =
        NewtonSolver::solve({counter.wrap([](const Vec& x) { return x[0] - 1; })}, {1}, 100, 1e-10);
    EXPECT_EQ(std::get<Vec>(r), Vec{1});
    EXPECT_EQ(counter.calls, 1);
}

TEST(NewtonSolver, Failures) {
    using E = NewtonSolver::SolveError;
    const NewtonSolver::Equation square = [](const Vec& x) { return x[0] * x[0] + 1; };
    const NewtonSolver::Equation reciprocal = [](const Vec& x) { return 1 / x[0]; };
    const NewtonSolver::Equation linear = [](const Vec& x) { return x[0] - 1; };
    EXPECT_EQ(errorOf(NewtonSolver::solve({square}, {0}, 100, 1e-10)), E::SingularJacobian);
    EXPECT_EQ(errorOf(NewtonSolver::solve({reciprocal}, {0}, 100, 1e-10)), E::NotConverged);
    EXPECT_EQ(errorOf(NewtonSolver::solve({linear, linear}, {0, 0, 0}, 100, 1e-10)), E::SizeMismatch);
    EXPECT_EQ(errorOf(NewtonSolver::solve({}, {}, 100, 1e-10)), E::SizeMismatch);
    EXPECT_EQ(errorOf(NewtonSolver::solve({linear}, {0}, 0, 1e-10)), E::NotConverged);
    // One step lands on the solution, but the last residual is never tested.
    EXPECT_EQ(errorOf(NewtonSolver::solve({linear}, {0}, 1, 1e-10)), E::NotConverged);
}
