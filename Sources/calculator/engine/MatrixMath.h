#pragma once
#include "platform/Result.h"

#include <QString>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tovrika {

// A dense matrix, row by row; the column count is the length of the first row.
using Matrix = std::vector<std::vector<double>>;

// A failed matrix operation. The payload is already in the user's language where it is a phrase.
class MatrixError {
public:
    enum class Kind { Parse, SizeMismatch, NotSquare, Singular, NotVector3 };

    MatrixError(Kind kind, QString text = {}) : kind_(kind), text_(std::move(text)) {}
    static MatrixError parse(const QString& text) { return {Kind::Parse, text}; }
    static MatrixError sizeMismatch(const QString& text) { return {Kind::SizeMismatch, text}; }

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }
    QString message() const;

    bool operator==(const MatrixError& other) const = default;

private:
    Kind kind_;
    QString text_;
};

// The value of a matrix operation or its failure.
template <typename T> using MatrixResult = Result<T, MatrixError>;

// Stateless dense matrix operations on numbers read from text.
//
// The pivot tests of determinant, inverse, solve and rank compare with 1e-12 times the largest
// magnitude in the matrix, so a uniformly tiny or huge matrix is judged like its scaled copy.
class MatrixMath {
public:
    static MatrixResult<Matrix> parse(const QString& text);
    static QString format(const Matrix& m);
    static QString trim(double x);
    static QString size(const Matrix& m);
    static std::optional<std::vector<double>> vector(const Matrix& m);

    static MatrixResult<Matrix> add(const Matrix& a, const Matrix& b, double sign);
    static MatrixResult<Matrix> multiply(const Matrix& a, const Matrix& b);
    static Matrix scale(const Matrix& m, double x);
    static Matrix transpose(const Matrix& m);
    static MatrixResult<double> determinant(const Matrix& m);
    static MatrixResult<Matrix> inverse(const Matrix& m);
    static MatrixResult<Matrix> solve(const Matrix& a, const Matrix& b);
    static int rank(const Matrix& m);
    static MatrixResult<double> trace(const Matrix& m);
    static MatrixResult<double> dot(const Matrix& a, const Matrix& b);
    static MatrixResult<Matrix> cross(const Matrix& a, const Matrix& b);
    static MatrixResult<double> norm(const Matrix& m);
    static MatrixResult<double> angle(const Matrix& a, const Matrix& b);
    static MatrixResult<Matrix> companionMatrix(const std::vector<double>& coefficients);

    static bool isSquare(const Matrix& m);
    // The pivot threshold for m: 1e-12 relative to its largest finite magnitude.
    static double pivotThreshold(const Matrix& m);
};

} // namespace tovrika
