#pragma once
#include <functional>
#include <variant>
#include <vector>

namespace tovrika {

// Newton's method for a square nonlinear system, with a central-difference Jacobian.
class NewtonSolver {
public:
    enum class SolveError { NotConverged, SingularJacobian, SizeMismatch };
    using Equation = std::function<double(const std::vector<double>&)>;
    using Result = std::variant<std::vector<double>, SolveError>;

    static Result solve(const std::vector<Equation>& equations, const std::vector<double>& initial,
                        int maxIterations, double tolerance);
};

} // namespace tovrika
