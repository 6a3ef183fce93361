#include "calculator/window/FormulaInput.h"

#include <gtest/gtest.h>

using namespace tovrika;

TEST(FormulaInput, NormalizesOperatorsSpacesAndDecimalCommas) {
    const std::pair<const char*, const char*> cases[] = {
        {"2 + 3 × 4", "2+3*4"},
        {"1,5 × 2", "1.5*2"},
        {"8 ÷ 2 − 1 – 1 — 1", "8/2-1-1-1"},
        {"max(1,2)", "max(1,2)"},
        {"max(1,5; 2)", "max(1,5;2)"},
        {"1,5 + max(1, 2)", "1.5+max(1,2)"},
        {"integrate(x^2, 0, 1)", "integrate(x^2,0,1)"},
        {"[1,2;3,4]", "[1,2;3,4]"},
        {" \t2\n", "2"},
        {"   ", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(FormulaInput::normalizedExpression(QString::fromUtf8(in)), out) << in;
}

TEST(FormulaInput, MirrorLeavesTheUsersOwnText) {
    EXPECT_TRUE(FormulaInput::mayMirrorOver("", "12 +"));
    EXPECT_TRUE(FormulaInput::mayMirrorOver("12 +", "12 +"));
    EXPECT_FALSE(FormulaInput::mayMirrorOver("sqrt(2)", "12 +"));
}

TEST(FormulaInput, TypingOverAMirroredResultStartsANewExpression) {
    struct Case {
        const char* field;
        const char* mirrored;
        bool showsResult;
        const char* typed;
        bool startsNew;
    };
    const Case cases[] = {
        {"1023.011968", "1023.011968", true, "s", true},
        {"1023.011968", "1023.011968", true, "7", true},
        {"1023.011968", "1023.011968", true, "(", true},
        {"1023.011968", "1023.011968", true, ".", true},
        {"1023.011968  ", "1023.011968", true, "p", true},
        {"1023.011968", "1023.011968", true, "+", false},
        {"1023.011968", "1023.011968", true, "−", false},
        {"1023.011968", "1023.011968", true, "×", false},
        {"1023.011968", "1023.011968", true, "^", false},
        {"1023.011968", "1023.011968", true, " ", false},
        // Not a finished result: the digits being entered, or a pending operation.
        {"1023", "1023", false, "4", false},
        {"12 +", "12 +", false, "3", false},
        // The user's own text, or nothing to replace.
        {"1023.011968*", "1023.011968", true, "2", false},
        {"", "", true, "2", false},
        {"", "60", true, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " | " + c.typed);
        EXPECT_EQ(FormulaInput::startsNewExpression(QString::fromUtf8(c.field), QString::fromUtf8(c.mirrored),
                                                    c.showsResult, QString::fromUtf8(c.typed).front()),
                  c.startsNew);
    }
}

TEST(FormulaInput, KeysMapToKeypadKeysByPositionWhateverTheLayout) {
    struct Case {
        std::optional<int> code;
        bool shift;
        const char* chars;
        std::optional<QString> key;
    };
    const Case cases[] = {
        {36, false, "\r", "="},
        {76, false, "\x03", "="},
        {51, false, "\x7f", "⌫"},
        {53, false, "\x1b", "C"},
        {18, false, "!", "1"},
        {29, false, "", "0"},
        {47, false, "ю", "."},
        {43, false, "б", "."},
        {24, true, "", "+"},
        {24, false, "", "="},
        {27, false, "", "−"},
        {28, true, "", "×"},
        {44, false, ".", "÷"},
        {23, true, "", "%"},
        {18, true, "", std::nullopt},
        {83, false, "", "1"},
        {92, true, "", "9"},
        {67, false, "", "×"},
        {69, false, "", "+"},
        {78, false, "", "−"},
        {75, false, "", "÷"},
        {65, false, "", "."},
        {81, false, "", "="},
        {std::nullopt, false, "7", "7"},
        {std::nullopt, false, ",", "."},
        {std::nullopt, false, "n", std::nullopt},
        {std::nullopt, false, "", std::nullopt},
        {0, false, "a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormulaInput::keypadKey(c.code, c.shift, QString::fromUtf8(c.chars)), c.key)
            << (c.code ? *c.code : -1) << " " << c.chars;
}
