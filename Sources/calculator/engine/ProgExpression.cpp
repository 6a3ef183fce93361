#include "calculator/engine/ProgExpression.h"

#include <limits>

namespace tovrika {

namespace {

using Value = std::optional<std::int64_t>;

constexpr int maxDepth = 256;

struct DepthGuard {
    explicit DepthGuard(int& depth) : depth(depth) { ++depth; }
    ~DepthGuard() { --depth; }
    bool tooDeep() const { return depth > maxDepth; }
    int& depth;
};

// The value of a (possibly full-width) hexadecimal digit, or -1.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= 0xFF10 && u <= 0xFF19) return u - 0xFF10;
    if (u >= 0xFF21 && u <= 0xFF26) return u - 0xFF21 + 10;
    return -1;
}

} // namespace

std::optional<std::int64_t> ProgExpression::eval(const QString& text, int defaultBase) {
    Parser parser(text.toUpper(), defaultBase);
    const Value value = parser.parseOr();
    if (!value) return std::nullopt;
    parser.skipSpaces();
    if (!parser.atEnd()) return std::nullopt;
    return value;
}

void ProgExpression::Parser::skipSpaces() {
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
}

Value ProgExpression::Parser::parseOr() {
    Value left = parseXor();
    while (left) {
        skipSpaces();
        if (peek() != QLatin1Char('|') || peek(1) == QLatin1Char('|')) break;
        ++i;
        const Value right = parseXor();
        if (!right) return std::nullopt;
        left = *left | *right;
    }
    return left;
}

Value ProgExpression::Parser::parseXor() {
    Value left = parseAnd();
    while (left) {
        skipSpaces();
        if (peek() != QLatin1Char('^')) break;
        ++i;
        const Value right = parseAnd();
        if (!right) return std::nullopt;
        left = *left ^ *right;
    }
    return left;
}

Value ProgExpression::Parser::parseAnd() {
    Value left = parseShift();
    while (left) {
        skipSpaces();
        if (peek() != QLatin1Char('&') || peek(1) == QLatin1Char('&')) break;
        ++i;
        const Value right = parseShift();
        if (!right) return std::nullopt;
        left = *left & *right;
    }
    return left;
}

Value ProgExpression::Parser::parseShift() {
    Value left = parseAdditive();
    while (left) {
        skipSpaces();
        const bool shiftLeft = peek() == QLatin1Char('<') && peek(1) == QLatin1Char('<');
        const bool shiftRight = peek() == QLatin1Char('>') && peek(1) == QLatin1Char('>');
        if (!shiftLeft && !shiftRight) break;
        i += 2;
        const Value right = parseAdditive();
        if (!right || *right < 0 || *right > 63) return std::nullopt;
        if (shiftLeft)
            left = static_cast<std::int64_t>(static_cast<std::uint64_t>(*left) << *right);
        else
            left = *left >> *right; // arithmetic on every supported compiler (C++20 guarantees it)
    }
    return left;
}

Value ProgExpression::Parser::parseAdditive() {
    Value left = parseMultiplicative();
    while (left) {
        skipSpaces();
        const QChar op = peek();
        if (op != QLatin1Char('+') && op != QLatin1Char('-')) break;
        ++i;
        const Value right = parseMultiplicative();
        if (!right) return std::nullopt;
        std::int64_t out = 0;
        const bool overflow = op == QLatin1Char('+') ? __builtin_add_overflow(*left, *right, &out)
                                                     : __builtin_sub_overflow(*left, *right, &out);
        if (overflow) return std::nullopt;
        left = out;
    }
    return left;
}

Value ProgExpression::Parser::parseMultiplicative() {
    Value left = parseUnary();
    while (left) {
        skipSpaces();
        const QChar op = peek();
        const bool times = op == QLatin1Char('*') || op == QChar(0x00D7);
        const bool divide = op == QLatin1Char('/') || op == QChar(0x00F7);
        const bool remainder = op == QLatin1Char('%');
        if (!times && !divide && !remainder) break;
        ++i;
        const Value right = parseUnary();
        if (!right) return std::nullopt;
        if (times) {
            std::int64_t out = 0;
            if (__builtin_mul_overflow(*left, *right, &out)) return std::nullopt;
            left = out;
            continue;
        }
        // A zero divisor, and the one quotient that does not fit (the most negative value by -1).
        if (*right == 0) return std::nullopt;
        if (*right == -1 && *left == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
        left = divide ? *left / *right : *left % *right;
    }
    return left;
}

Value ProgExpression::Parser::parseUnary() {
    skipSpaces();
    const QChar op = peek();
    if (op == QLatin1Char('~') || op == QLatin1Char('-') || op == QLatin1Char('+')) {
        ++i;
        const DepthGuard guard(depth);
        if (guard.tooDeep()) return std::nullopt;
        const Value operand = parseUnary();
        if (!operand) return std::nullopt;
        if (op == QLatin1Char('~')) return ~*operand;
        if (op == QLatin1Char('-'))
            return static_cast<std::int64_t>(0ULL - static_cast<std::uint64_t>(*operand));
        return operand;
    }
    return parsePrimary();
}

Value ProgExpression::Parser::parsePrimary() {
    skipSpaces();
    if (atEnd()) return std::nullopt;
    if (peek() == QLatin1Char('(')) {
        ++i;
        const DepthGuard guard(depth);
        if (guard.tooDeep()) return std::nullopt;
        const Value inner = parseOr();
        if (!inner) return std::nullopt;
        skipSpaces();
        if (peek() != QLatin1Char(')')) return std::nullopt;
        ++i;
        return inner;
    }
    return parseNumber();
}

Value ProgExpression::Parser::parseNumber() {
    skipSpaces();
    if (atEnd()) return std::nullopt;
    int numberBase = base;
    if (peek() == QLatin1Char('0') && i + 1 < s.size()) {
        const QChar prefix = peek(1);
        const int prefixed = prefix == QLatin1Char('X')   ? 16
                             : prefix == QLatin1Char('B') ? 2
                             : prefix == QLatin1Char('O') ? 8
                                                          : 0;
        if (prefixed) {
            numberBase = prefixed;
            i += 2;
        }
    }
    std::int64_t value = 0;
    bool any = false;
    while (!atEnd()) {
        const int digit = digitValue(peek());
        if (digit < 0 || digit >= numberBase) break;
        if (__builtin_mul_overflow(value, static_cast<std::int64_t>(numberBase), &value) ||
            __builtin_add_overflow(value, static_cast<std::int64_t>(digit), &value))
            return std::nullopt;
        any = true;
        ++i;
    }
    if (!any) return std::nullopt;
    return value;
}

} // namespace tovrika
