#include "calculator/engine/ProgExpression.h"

#include <QVarLengthArray>
#include <limits>

namespace tovrika {

namespace {

using Value = std::optional<std::int64_t>;

// The value of a (possibly full-width) hexadecimal digit, or -1.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= 0xFF10 && u <= 0xFF19) return u - 0xFF10;
    if (u >= 0xFF21 && u <= 0xFF26) return u - 0xFF21 + 10;
    return -1;
}

// A number as the parser took it: an optional 0X, 0B or 0O prefix, then digits of its base.
Value number(QStringView text, int base) {
    qsizetype k = 0;
    if (text.size() > 2 && text[0] == u'0') {
        const QChar p = text[1];
        const int prefixed = p == u'X' ? 16 : p == u'B' ? 2 : p == u'O' ? 8 : 0;
        if (prefixed) {
            base = prefixed;
            k = 2;
        }
    }
    std::int64_t value = 0;
    if (k == text.size()) return std::nullopt;
    for (; k < text.size(); ++k) {
        const int digit = digitValue(text[k]);
        if (digit < 0 || digit >= base) return std::nullopt;
        if (__builtin_mul_overflow(value, static_cast<std::int64_t>(base), &value) ||
            __builtin_add_overflow(value, static_cast<std::int64_t>(digit), &value))
            return std::nullopt;
    }
    return value;
}

Value apply(QChar op, std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    switch (op.unicode()) {
    case u'+':
        if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
        return out;
    case u'-':
        if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
        return out;
    case u'*':
        if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
        return out;
    case u'/':
    case u'%':
        // A zero divisor, and the one quotient that does not fit (the most negative value by -1).
        if (b == 0 || (b == -1 && a == std::numeric_limits<std::int64_t>::min())) return std::nullopt;
        return op == u'/' ? a / b : a % b;
    case u'|':
        return a | b;
    case u'&':
        return a & b;
    case kXorOp:
        return a ^ b;
    case kShiftLeftOp:
        if (b < 0 || b > 63) return std::nullopt;
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
    case kShiftRightOp:
        if (b < 0 || b > 63) return std::nullopt;
        return a >> b; // arithmetic on every supported compiler (C++20 guarantees it)
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<std::int64_t> ProgExpression::eval(const QString& text, int defaultBase) {
    const ExprPtr tree = ExprParser(text.toUpper(), ExprDialect::programmer(defaultBase)).parseAll();
    if (!tree) return std::nullopt;
    return value(*tree, defaultBase);
}

std::optional<std::int64_t> ProgExpression::value(const ExprNode& node, int defaultBase) {
    using Kind = ExprNode::Kind;
    switch (node.kind) {
    case Kind::Num:
        return number(node.text, defaultBase);
    case Kind::Neg:
    case Kind::Not: {
        const Value operand = value(*node.children[0], defaultBase);
        if (!operand) return std::nullopt;
        if (node.kind == Kind::Not) return ~*operand;
        return static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(*operand));
    }
    case Kind::Binary: {
        // Operator chains lean left: fold the left spine without recursing on it.
        QVarLengthArray<const ExprNode*, 32> spine;
        const ExprNode* n = &node;
        while (n->kind == Kind::Binary) {
            spine.push_back(n);
            n = n->children[0];
        }
        Value left = value(*n, defaultBase);
        for (auto it = spine.rbegin(); left && it != spine.rend(); ++it) {
            const Value right = value(*(*it)->children[1], defaultBase);
            if (!right) return std::nullopt;
            left = apply((*it)->op, *left, *right);
        }
        return left;
    }
    case Kind::Ident:
    case Kind::Call:
    case Kind::Matrix:
        break;
    }
    return std::nullopt;
}

} // namespace tovrika
