// A 100×100 linear solve, a 50×50 symmetric eigenproblem and a numerical integral: the engine
// (MatrixMath, EigenSolver, the integrate built-in) against the same work in Eigen.
#include "calculator/engine/BuiltinContext.h"
#include "calculator/engine/EigenSolver.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/MatrixMath.h"
#include "calculator/engine/ScriptEvaluator.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace tovrika;

namespace {

Matrix randomMatrix(int n, bool symmetric, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> cell(-1, 1);
    Matrix m(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = cell(rng) + (i == j ? n : 0);
    if (symmetric)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                m[i][j] = m[j][i];
    return m;
}

Eigen::MatrixXd toEigen(const Matrix& m) {
    Eigen::MatrixXd e(m.size(), m.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = 0; j < m.size(); ++j)
            e(i, j) = m[i][j];
    return e;
}

void BM_LinearSolve100_Engine(benchmark::State& state) {
    const Matrix a = randomMatrix(100, false, 1);
    Matrix b(100, std::vector<double>{1.0});
    for (auto _ : state)
        benchmark::DoNotOptimize(MatrixMath::solve(a, b));
}
BENCHMARK(BM_LinearSolve100_Engine);

void BM_LinearSolve100_Eigen(benchmark::State& state) {
    const Eigen::MatrixXd a = toEigen(randomMatrix(100, false, 1));
    const Eigen::VectorXd b = Eigen::VectorXd::Ones(100);
    for (auto _ : state) {
        Eigen::VectorXd x = a.partialPivLu().solve(b);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_LinearSolve100_Eigen);

void BM_SymmetricEigen50_Engine(benchmark::State& state) {
    const Matrix a = randomMatrix(50, true, 2);
    // The eigsym built-in's limits for a 50×50 matrix.
    for (auto _ : state)
        benchmark::DoNotOptimize(EigenSolver::jacobiEigen(a, 20 * 50 * 50, 1e-10));
}
BENCHMARK(BM_SymmetricEigen50_Engine)->Unit(benchmark::kMicrosecond);

void BM_SymmetricEigen50_Eigen(benchmark::State& state) {
    const Eigen::MatrixXd a = toEigen(randomMatrix(50, true, 2));
    for (auto _ : state) {
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a);
        benchmark::DoNotOptimize(solver.eigenvalues().data());
    }
}
BENCHMARK(BM_SymmetricEigen50_Eigen)->Unit(benchmark::kMicrosecond);

// ∫ sin(x)·e^(−x) dx over [0, 3] by Simpson's rule with 2000 intervals, as integrate() does.
void BM_Integral_EngineCompiled(benchmark::State& state) {
    const auto f = FunctionCompiler::compileText(QStringLiteral("sin(x)*exp(0-x)"));
    const RealFunction g = *f;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuiltinContext::simpson(g, 0, 3, 2000));
}
BENCHMARK(BM_Integral_EngineCompiled)->Unit(benchmark::kMicrosecond);

void BM_Integral_EngineLine(benchmark::State& state) {
    ScriptEvaluator ev;
    const QString line = QStringLiteral("integrate(sin(x)*exp(0-x), 0, 3)");
    for (auto _ : state)
        benchmark::DoNotOptimize(ev.run(line));
}
BENCHMARK(BM_Integral_EngineLine)->Unit(benchmark::kMicrosecond);

void BM_Integral_Eigen(benchmark::State& state) {
    const int n = 2000;
    const double h = 3.0 / n;
    Eigen::ArrayXd weights = Eigen::ArrayXd::Constant(n + 1, 2.0);
    for (int i = 1; i < n; i += 2)
        weights[i] = 4;
    weights[0] = weights[n] = 1;
    for (auto _ : state) {
        const Eigen::ArrayXd x = Eigen::ArrayXd::LinSpaced(n + 1, 0, 3);
        const double sum = (x.sin() * (-x).exp() * weights).sum() * h / 3;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Integral_Eigen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
