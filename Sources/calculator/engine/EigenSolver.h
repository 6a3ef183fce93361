#pragma once
#include "calculator/engine/MatrixMath.h"

#include <utility>
#include <vector>

namespace tovrika {

// Eigenvalue methods for small dense matrices. Stateless; the only failure is a matrix that is not
// square (no rows, or a row whose length differs from the row count).
class EigenSolver {
public:
    struct SymResult {
        std::vector<double> values; // in diagonal order, not sorted
        Matrix vectors;             // column k is the unit eigenvector of values[k]
    };
    struct GeneralResult {
        std::vector<double> values; // the real eigenvalues
        int complexPairs = 0;       // complex-conjugate pairs, not listed in values
    };

    // Classical Jacobi rotations (largest off-diagonal element first) on the symmetric part of a.
    // Stops when the largest off-diagonal magnitude falls below tol times the matrix's largest
    // magnitude, or after maxIterations rotations.
    static MatrixResult<SymResult> jacobiEigen(const Matrix& a, int maxIterations, double tol);

    // Unshifted QR iteration; when it has not settled after maxIterations, the eigenvalues come
    // from a shifted Hessenberg QR instead, so pairs of equal modulus (±1) and rings of roots
    // still separate into real values and genuine complex pairs.
    static MatrixResult<GeneralResult> qrEigenvalues(const Matrix& a, int maxIterations, double tol);

    // One eigenvector of a for a known eigenvalue; a unit vector with the sign the iteration gives.
    static std::vector<double> inverseIteration(const Matrix& a, double eigenvalue, int iterations);

    // Modified Gram-Schmidt QR of a square matrix.
    static std::pair<Matrix, Matrix> grahmSchmidtQR(const Matrix& a);

    struct ComplexValue {
        double re = 0;
        double im = 0;
    };
    // Every eigenvalue of a square matrix by Hessenberg reduction and Francis double-shift QR;
    // false when an eigenvalue did not settle within 60 iterations.
    static bool hessenbergEigenvalues(Matrix a, std::vector<ComplexValue>& out);
};

} // namespace tovrika
