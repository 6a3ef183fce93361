#pragma once
#include "calculator/engine/MatrixMath.h"

#include <QString>
#include <optional>

namespace tovrika {

// What a built-in answered: text shown as it stands (with the value it ends in, recorded as "ans",
// or the matrix it ends in), or a failure: its usage or its limit.
struct BuiltinAnswer {
    bool failed = false;
    QString text;
    std::optional<double> value;
    std::optional<Matrix> matrix;

    static BuiltinAnswer shown(QString text) { return {false, std::move(text), std::nullopt, std::nullopt}; }
    static BuiltinAnswer failure(QString text) { return {true, std::move(text), std::nullopt, std::nullopt}; }
    // "label" followed by the matrix as a literal, e.g. "A^T = [1, 3; 2, 4]".
    static BuiltinAnswer ofMatrix(const QString& label, Matrix m);
};

} // namespace tovrika
