#pragma once
#include "calculator/expression/Expression.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tovrika {

// Signed 64-bit integer expressions of the programmer keypad: bitwise, shift and checked
// arithmetic operators, numbers in bases 2, 8, 10 and 16. Any failure gives no value.
class ProgExpression {
public:
    static std::optional<std::int64_t> eval(const QString& text, int defaultBase);
    // The value of a tree of the programmer dialect read with that default base.
    static std::optional<std::int64_t> value(const ExprNode& node, int defaultBase);
};

} // namespace tovrika
