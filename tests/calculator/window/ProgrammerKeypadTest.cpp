#include "calculator/window/ProgrammerKeypad.h"
#include "calculator/engine/ProgExpression.h"
#include "calculator/window/FormulaInput.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

using namespace tovrika;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Keys separated by blanks; "-" "*" "/" "<-" stand for the minus, times, divide and backspace keys.
ProgrammerKeypad run(const QString& sequence, int base = 10, bool* allAccepted = nullptr) {
    ProgrammerKeypad p;
    p.setBase(base);
    bool ok = true;
    for (QString k : sequence.split(' ', Qt::SkipEmptyParts)) {
        if (k == "-") k = QStringLiteral("\u2212");
        if (k == "*") k = QStringLiteral("\u00D7");
        if (k == "/") k = QStringLiteral("\u00F7");
        if (k == "<-") k = QStringLiteral("\u232B");
        ok = p.input(k) && ok;
    }
    if (allAccepted) *allAccepted = ok;
    return p;
}

TEST(ProgrammerKeypad, GridHasThirtyKeysInFiveRows) {
    int count = 0;
    for (const QStringList& row : ProgrammerKeypad::keyRows()) {
        EXPECT_EQ(row.size(), 6);
        count += row.size();
    }
    EXPECT_EQ(ProgrammerKeypad::keyRows().size(), 5);
    EXPECT_EQ(count, 30);
}

TEST(ProgrammerKeypad, Keys) {
    struct Case {
        const char* keys;
        int base;
        std::int64_t value;
    };
    const Case cases[] = {
        {"1 2 3", 10, 123},
        {"A F", 10, 0},              // letters are not digits in base 10
        {"1 2 3 4 5 6 7 8 9", 2, 1}, // only 0 and 1 in base 2
        {"1 0 8 9 7", 8, 0107},
        {"7 F F F F F F F F F F F F F F F F", 16, kMax},
        {"8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", 16, 0x0800000000000000},
        {"9 2 2 3 3 7 2 0 3 6 8 5 4 7 7 5 8 0 8", 10, 922337203685477580},
        {"NOT", 10, -1},
        {"5 / 2 =", 10, 2},
        {"7 MOD 3 =", 10, 1},
        {"0 - 7 = MOD 3 =", 10, -1},
        {"0 - 7 = / 2 =", 10, -3},
        {"1 << 6 4 =", 10, 0},
        {"1 << 6 3 =", 10, kMin},
        {"0 - 1 6 = >> 2 =", 10, -4},
        {"0 - 1 = >> 6 4 =", 10, 0},
        {"2 + 3 * 4 =", 10, 20},
        {"5 + =", 10, 10},
        {"5 + = =", 10, 10},
        {"5 + * 3 =", 10, 15}, // a second operator replaces the pending one
        {"F AND 6 =", 16, 6},
        {"C OR 3 =", 16, 15},
        {"F XOR 5 =", 16, 10},
        {"1 2 <-", 10, 1},
        {"1 2 + 3 = <-", 10, 15}, // nothing after a result
        {"1 2 + 3 = 4", 10, 4},   // a new number after a result
        {"1 2 = 3", 10, 123},     // "=" with nothing pending is no result
        {"1 2 + 3 AC", 10, 0},
        {"1 + 2 NOT =", 10, -2}, // NOT leaves the operation pending: 1 + ~2
    };
    for (const Case& c : cases) {
        const ProgrammerKeypad p = run(c.keys, c.base);
        EXPECT_EQ(p.value, c.value) << c.keys << " in base " << c.base;
    }
}

TEST(ProgrammerKeypad, AcKeepsTheBaseAndClearsTheOperation) {
    const ProgrammerKeypad p = run("F + 1 AC", 16);
    EXPECT_EQ(p.base, 16);
    EXPECT_FALSE(p.op);
    EXPECT_FALSE(p.accum);
    EXPECT_FALSE(p.justEval);
}

// Keys that the formula field would reject are refused with a beep and leave the state as it was,
// the operation still pending for a corrected operand.
TEST(ProgrammerKeypad, RejectsWhatTheFormulaRejects) {
    struct Case {
        const char* keys;
        const char* formula;
    };
    const Case cases[] = {
        {"5 / 0 =", "5/0"},
        {"7 MOD 0 =", "7%0"},
        {"9 2 2 3 3 7 2 0 3 6 8 5 4 7 7 5 8 0 7 + 1 =", "9223372036854775807+1"},
        {"0 - 1 = * 9 2 2 3 3 7 2 0 3 6 8 5 4 7 7 5 8 0 7 - 2 =", "-9223372036854775807-2"},
        {"4 2 9 4 9 6 7 2 9 6 * 4 2 9 4 9 6 7 2 9 6 =", "4294967296*4294967296"},
        {"5 / 0 + ", "5/0+"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ProgExpression::eval(QString::fromLatin1(c.formula), 10)) << c.formula;
        bool accepted = true;
        const ProgrammerKeypad p = run(c.keys, 10, &accepted);
        EXPECT_FALSE(accepted) << c.keys;
        EXPECT_TRUE(p.op) << c.keys;
    }
    bool accepted = true;
    const ProgrammerKeypad p = run("5 / 0 =", 10, &accepted);
    EXPECT_EQ(p.value, 0);
    EXPECT_EQ(*p.accum, 5);
    // The smallest value by -1 does not fit either.
    ProgrammerKeypad q;
    q.takeFormulaResult(kMin);
    EXPECT_TRUE(q.input(QStringLiteral("\u00F7")));
    q.value = -1;
    q.justEval = false;
    EXPECT_FALSE(q.input(QStringLiteral("=")));
    EXPECT_FALSE(ProgExpression::eval(QStringLiteral("(-9223372036854775807-1)/-1"), 10));
}

TEST(ProgrammerKeypad, BackspaceDropsTheLastShownDigit) {
    struct Case {
        int base;
        std::int64_t value;
    };
    const Case cases[] = {{16, -1}, {8, -1}, {2, -2}, {16, kMin}, {10, -1234}, {16, 0x1F}, {2, 5}, {8, -8}};
    for (const Case& c : cases) {
        ProgrammerKeypad p;
        p.setBase(c.base);
        p.value = c.value;
        const QString shown = ProgrammerKeypad::text(c.value, c.base).remove(' ');
        p.input(QStringLiteral("\u232B"));
        QString expected = shown.left(shown.size() - 1);
        if (expected.isEmpty() || expected == "-") expected = "0";
        EXPECT_EQ(ProgrammerKeypad::text(p.value, c.base).remove(' '), expected)
            << c.value << " in base " << c.base;
    }
}

TEST(ProgrammerKeypad, Text) {
    struct Case {
        std::int64_t value;
        int base;
        const char* text;
    };
    const Case cases[] = {
        {255, 2, "1111 1111"},
        {65535, 16, "FFFF"},
        {65536, 16, "1 0000"},
        {-1, 16, "FFFF FFFF FFFF FFFF"},
        {-1, 8, "1 777 777 777 777 777 777 777"},
        {-1234567, 10, "-1 234 567"},
        {1000, 10, "1 000"},
        {100, 10, "100"},
        {4096, 8, "10 000"},
        {0, 2, "0"},
        {kMin, 10, "-9 223 372 036 854 775 808"},
        {kMin, 16, "8000 0000 0000 0000"},
        {-1, 2, "1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111 1111"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgrammerKeypad::text(c.value, c.base), QString::fromLatin1(c.text)) << c.value;
}

TEST(ProgrammerKeypad, BaseSwitchKeepsTheState) {
    ProgrammerKeypad p = run("2 5 5 + 1");
    p.setBase(ProgrammerKeypad::baseForSegment(0));
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(*p.accum, 255);
    EXPECT_EQ(p.mirrorText(), "FF + 1");
    p.setBase(ProgrammerKeypad::baseForSegment(3));
    EXPECT_EQ(p.mirrorText(), "1111 1111 + 1");
    const std::pair<int, int> segments[] = {{0, 16}, {1, 10}, {2, 8}, {3, 2}, {4, 10}, {-1, 10}};
    for (auto [segment, base] : segments) {
        EXPECT_EQ(ProgrammerKeypad::baseForSegment(segment), base);
        if (segment >= 0 && segment < 4) {
            EXPECT_EQ(ProgrammerKeypad::segmentForBase(base), segment);
        }
    }
    EXPECT_EQ(ProgrammerKeypad::segmentForBase(7), 1);
}

TEST(ProgrammerKeypad, DigitKeysEnabledByBase) {
    const char* digits = "0123456789ABCDEF";
    for (int base : {2, 8, 10, 16})
        for (int d = 0; d < 16; ++d)
            EXPECT_EQ(ProgrammerKeypad::digitEnabled(QString(QChar(digits[d])), base), d < base)
                << digits[d] << " in base " << base;
}

TEST(ProgrammerKeypad, Mirror) {
    struct Case {
        const char* keys;
        int base;
        const char* mirror;
    };
    const Case cases[] = {
        {"", 10, ""},
        {"1 0 0 0", 10, "1 000"},
        {"F F AND", 16, "FF &"},
        {"F F AND 0 F", 16, "FF & F"},
        {"1 - 1 0", 10, "1 - 10"},
        {"3 / 2", 10, "3 / 2"},
        {"3 * 2", 10, "3 * 2"},
        {"3 MOD 2", 10, "3 % 2"},
        {"3 OR 2", 10, "3 | 2"},
        {"3 XOR 2", 10, "3 ^ 2"},
        {"3 << 2", 10, "3 << 2"},
        {"1 2 + 3 AC", 10, ""},
        {"0 - 1 =", 10, "-1"},
        {"0 - 2 =", 16, "-2"},
        {"0 - 2 = + 0 - 3", 8, "-2 - 3"},
        {"0 - 1 0 0 1 =", 2, "-1001"},
        {"1 << 3 F =", 16, "~7FFF FFFF FFFF FFFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.keys, c.base).mirrorText(), QString::fromUtf8(c.mirror)) << c.keys;
}

// Return on a mirrored text evaluates the shown state, negative values in every base included.
TEST(ProgrammerKeypad, MirrorEvaluatesBack) {
    const std::int64_t values[] = {-1, -2, -255, kMin, kMin + 1, kMax, 0x7F, 1};
    for (int base : {16, 10, 8, 2}) {
        for (std::int64_t v : values) {
            ProgrammerKeypad p;
            p.setBase(base);
            p.takeFormulaResult(v);
            const auto back = ProgExpression::eval(FormulaInput::normalizedExpression(p.mirrorText()), base);
            ASSERT_TRUE(back) << p.mirrorText().toStdString() << " in base " << base;
            EXPECT_EQ(*back, v) << " in base " << base;
            // With an operation pending, both operands read back.
            p.accum = v;
            p.op = QStringLiteral("\u2212");
            p.justEval = false;
            p.value = v;
            const auto diff = ProgExpression::eval(FormulaInput::normalizedExpression(p.mirrorText()), base);
            ASSERT_TRUE(diff) << p.mirrorText().toStdString() << " in base " << base;
            EXPECT_EQ(*diff, 0);
        }
    }
}

TEST(ProgrammerKeypad, KeyboardMapping) {
    struct Case {
        std::optional<int> code;
        std::optional<QChar> us;
        QString characters;
        bool command;
        std::optional<QString> key;
    };
    const QString none;
    const Case cases[] = {
        {36, std::nullopt, "\r", false, "="},
        {76, std::nullopt, "\r", false, "="},
        {51, std::nullopt, "\b", false, QStringLiteral("\u232B")},
        {53, std::nullopt, "\x1b", false, "AC"},
        {std::nullopt, QChar('7'), "7", false, "7"},
        {std::nullopt, std::nullopt, "a", false, "A"},
        {std::nullopt, std::nullopt, "f", false, "F"},
        {std::nullopt, std::nullopt, "C", false, "C"},
        {std::nullopt, std::nullopt, "g", false, std::nullopt},
        {std::nullopt, QChar('-'), "-", false, QStringLiteral("\u2212")},
        {std::nullopt, QChar('*'), "*", false, QStringLiteral("\u00D7")},
        {std::nullopt, QChar('/'), "/", false, QStringLiteral("\u00F7")},
        {std::nullopt, QChar('+'), "+", false, "+"},
        {std::nullopt, QChar('%'), "%", false, "MOD"},
        {std::nullopt, QChar('&'), "&", false, "AND"},
        {std::nullopt, QChar('|'), "|", false, "OR"},
        {std::nullopt, QChar('^'), "^", false, "XOR"},
        {std::nullopt, QChar('~'), "~", false, "NOT"},
        {std::nullopt, QChar('='), "=", false, "="},
        {std::nullopt, std::nullopt, "", false, std::nullopt},
        // A Cyrillic layout: the letters on the A, C, D, F keys are not digits; digits and
        // symbols still come through the US table.
        {std::nullopt, std::nullopt, QStringLiteral("\u0444"), false, std::nullopt},
        {std::nullopt, std::nullopt, QStringLiteral("\u0441"), false, std::nullopt},
        {std::nullopt, std::nullopt, QStringLiteral("\u0432"), false, std::nullopt},
        {std::nullopt, std::nullopt, QStringLiteral("\u0430"), false, std::nullopt},
        {std::nullopt, QChar('3'), "3", false, "3"},
        {std::nullopt, QChar('/'), ".", false, QStringLiteral("\u00F7")},
        // Copy and Select All go on to the menus.
        {std::nullopt, std::nullopt, "c", true, std::nullopt},
        {std::nullopt, std::nullopt, "a", true, std::nullopt},
        {std::nullopt, std::nullopt, "q", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgrammerKeypad::keyFor(c.code, c.us, c.characters, c.command), c.key)
            << c.characters.toStdString() << " command " << c.command;
}

} // namespace
