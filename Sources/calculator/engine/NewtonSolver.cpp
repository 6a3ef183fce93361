#include "calculator/engine/NewtonSolver.h"

#include "calculator/engine/MatrixMath.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

NewtonSolver::Result NewtonSolver::solve(const std::vector<Equation>& equations,
                                         const std::vector<double>& initial, int maxIterations,
                                         double tolerance) {
    const std::size_t n = equations.size();
    if (n == 0 || n != initial.size()) return SolveError::SizeMismatch;
    if (maxIterations <= 0) return SolveError::NotConverged;
    std::vector<double> x = initial;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        std::vector<double> residuals(n);
        double squares = 0;
        for (std::size_t k = 0; k < n; ++k) {
            residuals[k] = equations[k](x);
            if (!std::isfinite(residuals[k])) return SolveError::NotConverged;
            squares += residuals[k] * residuals[k];
        }
        if (tolerance > std::sqrt(squares)) return x;
        Matrix jacobian(n, std::vector<double>(n));
        for (std::size_t j = 0; j < n; ++j) {
            const double h = std::max(std::fabs(x[j]) * 1e-6, 1e-6);
            std::vector<double> plus = x, minus = x;
            plus[j] += h;
            minus[j] -= h;
            for (std::size_t k = 0; k < n; ++k) {
                const double up = equations[k](plus);
                const double down = equations[k](minus);
                jacobian[k][j] = (up - down) / (2 * h);
            }
        }
        Matrix right(n);
        for (std::size_t k = 0; k < n; ++k)
            right[k] = {-residuals[k]};
        const auto step = MatrixMath::solve(jacobian, right);
        if (!step) return SolveError::SingularJacobian;
        for (std::size_t k = 0; k < n; ++k)
            x[k] += (*step)[k][0];
    }
    return SolveError::NotConverged;
}

} // namespace tovrika
