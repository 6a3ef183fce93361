#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace tovrika {

// Signed 64-bit integer expressions of the programmer keypad: bitwise, shift and checked
// arithmetic operators, numbers in bases 2, 8, 10 and 16. Any failure gives no value.
class ProgExpression {
public:
    static std::optional<std::int64_t> eval(const QString& text, int defaultBase);

    class Parser {
    public:
        Parser(QString s, int base) : s(std::move(s)), base(base) {}

        std::optional<std::int64_t> parseOr();
        std::optional<std::int64_t> parseXor();
        std::optional<std::int64_t> parseAnd();
        std::optional<std::int64_t> parseShift();
        std::optional<std::int64_t> parseAdditive();
        std::optional<std::int64_t> parseMultiplicative();
        std::optional<std::int64_t> parseUnary();
        std::optional<std::int64_t> parsePrimary();
        std::optional<std::int64_t> parseNumber();
        void skipSpaces();
        bool atEnd() const { return i >= s.size(); }

    private:
        QChar peek(qsizetype offset = 0) const { return i + offset < s.size() ? s[i + offset] : QChar(); }

        QString s;
        int base;
        qsizetype i = 0;
        int depth = 0; // nesting of parentheses and unary operators, bounded against stack exhaustion
    };
};

} // namespace tovrika
