#include "calculator/engine/ProgExpression.h"

#include <gtest/gtest.h>

#include <limits>

using tovrika::ProgExpression;

namespace {

constexpr std::int64_t minValue = std::numeric_limits<std::int64_t>::min();

struct Case {
    const char* text;
    int base;
    std::optional<std::int64_t> value;
};

} // namespace

TEST(ProgExpression, Table) {
    const Case cases[] = {
        {"0x1F + 0b101", 10, 36},
        {"0x1F + 0b101", 2, 36},
        {"0x1F + 0b101", 8, 36},
        {"0x1F + 0b101", 16, 36},
        {"0x1f", 10, 31},
        {"0X1F", 10, 31},
        {"ff", 16, 255},
        {"ff", 10, std::nullopt},
        {"1 << 63", 10, minValue},
        {"1 << 64", 10, std::nullopt},
        {"1 << -1", 10, std::nullopt},
        {"-8 >> 1", 10, -4},
        {"2 + 3 * 4", 10, 14},
        {"(2 + 3) * 4", 10, 20},
        {"1 | 2 ^ 3 & 4", 10, 3},
        {"1 + 2 << 3", 10, 24},
        {"6 & 3", 10, 2},
        {"6 && 3", 10, std::nullopt},
        {"6 || 3", 10, std::nullopt},
        {"6 | 3", 10, 7},
        {"6 ^ 3", 10, 5},
        {"7 % 0", 10, std::nullopt},
        {"7 / 0", 10, std::nullopt},
        {"-7 / 2", 10, -3},
        {"-7 % 2", 10, -1},
        {"7 / -2", 10, -3},
        {"-7 % 3", 10, -1},
        {"7 ÷ 2", 10, 3},
        {"7 × 2", 10, 14},
        {"9223372036854775807 + 1", 10, std::nullopt},
        {"9223372036854775808", 10, std::nullopt},
        {"-9223372036854775807 - 1", 10, minValue},
        {"-(-9223372036854775807 - 1)", 10, minValue},
        {"(-9223372036854775807 - 1) / -1", 10, std::nullopt},
        {"(-9223372036854775807 - 1) % -1", 10, std::nullopt},
        {"3037000500 * 3037000500", 10, std::nullopt},
        {"~0", 10, -1},
        {"--5", 10, 5},
        {"-~0", 10, 1},
        {"+5", 10, 5},
        {"(1", 10, std::nullopt},
        {"()", 10, std::nullopt},
        {"0x", 10, std::nullopt},
        {"010", 10, 10},
        {"0o17", 10, 15},
        {"0B1", 16, 1},
        {"B1", 16, 177},
        {"12", 2, std::nullopt},
        {"101", 2, 5},
        {"17", 8, 15},
        {"8", 8, std::nullopt},
        {"\t1 +\t 2 ", 10, 3},
        {"1 2", 10, std::nullopt},
        {"", 10, std::nullopt},
        {"   ", 10, std::nullopt},
        {"1\n+2", 10, std::nullopt},
        {"1 < 2", 10, std::nullopt},
        {"1 +", 10, std::nullopt},
        {"１２", 10, 12},
        {"ＦＦ", 16, 255},
        {"ｆｆ", 16, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgExpression::eval(QString::fromUtf8(c.text), c.base), c.value)
            << c.text << " base " << c.base;
}

TEST(ProgExpression, DeepNestingEndsWithoutValue) {
    EXPECT_FALSE(ProgExpression::eval(QString(100000, QLatin1Char('(')) + QStringLiteral("1"), 10));
    EXPECT_FALSE(ProgExpression::eval(QString(100000, QLatin1Char('-')) + QStringLiteral("1"), 10));
    EXPECT_EQ(ProgExpression::eval(
                  QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')')), 10),
              1);
}
