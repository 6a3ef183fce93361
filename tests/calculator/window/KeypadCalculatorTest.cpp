#include "calculator/window/KeypadCalculator.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

struct Keypad {
    explicit Keypad(KeypadLayout layout = KeypadLayout::simple, double rate = 20) {
        calc.layout = layout;
        calc.vatRate = [rate] { return rate; };
        calc.onHistoryEntry = [this](const HistoryEntry& e) { history.prepend(e); };
    }
    Keypad& keys(const QString& sequence) {
        for (const QString& k : sequence.split(' ', Qt::SkipEmptyParts))
            calc.input(k);
        return *this;
    }
    QString display() const { return calc.display(); }
    KeypadCalculator calc;
    QList<HistoryEntry> history;
};

struct Case {
    const char* layout;
    const char* keys;
    const char* display;
};

KeypadLayout layoutNamed(const std::string& n) {
    if (n == "eng") return KeypadLayout::engineering;
    if (n == "acc") return KeypadLayout::accounting;
    return KeypadLayout::simple;
}

} // namespace

TEST(KeypadCalculator, KeySequencesShowTheExpectedDisplay) {
    const Case cases[] = {
        {"simple", "2 + 3 × 4 =", "20"},
        {"simple", "5 + =", "10"},
        {"simple", "5 + 3 = =", "8"},
        {"simple", "5 + × 2 =", "10"},
        {"simple", "9 ÷ 0 =", "Error"},
        {"simple", "0 0 0", "0"},
        {"simple", "1 2 000", "12000"},
        {"simple", "1 00", "100"},
        {"simple", "5 ± ⌫", "0"},
        {"simple", "0 . ±", "-0."},
        {"simple", "0 . ± ⌫", "-0"},
        {"simple", "0 . ± ⌫ 7", "-7"},
        {"simple", "±", "0"},
        {"simple", "1 2 3 ⌫", "12"},
        {"simple", "2 + 3 = ⌫", "5"},
        {"simple", ". 5", "0.5"},
        {"simple", "2 + 3 = . 5", "0.5"},
        {"simple", "5 0 %", "0.5"},
        {"simple", "1 ÷ 3 =", "0.3333333333"},
        {"simple", "1 0 0 0 0 0 0 0 × 1 0 0 0 0 0 0 0 0 =", "1e+15"},
        {"simple", "1 0 0 0 0 0 0 × 1 0 0 0 0 0 0 0 0 =", "100000000000000"},
        {"eng", "π", "3.141592654"},
        {"eng", "π × 2 =", "6.283185307"},
        {"eng", "1 8 0 sin", "1.224646799e-16"},
        {"eng", "9 0 cos", "6.123233996e-17"},
        {"eng", "Deg π sin", "1.224646799e-16"},
        {"eng", "4 √", "2"},
        {"eng", "3 x²", "9"},
        {"eng", "2 xʸ 1 0 =", "1024"},
        {"eng", "0 1/x", "Error"},
        {"eng", "0 ln", "Error"},
        {"eng", "1 0 0 0 log", "3"},
        {"eng", "e ln", "1"},
        {"acc", "2 ÷ 3 =", "0.67"},
        {"acc", "2 ÷ 3 = × 3 =", "2.01"},
        {"acc", "1 0 0 VAT+", "120.00"},
        {"acc", "1 2 0 VAT-", "100.00"},
        {"acc", "1 2 0 VATS", "20.00"},
        {"acc", "1 0 0 TK 2 0 =", "120.00"},
        {"acc", "1 0 0 DISC 2 0 =", "80.00"},
        {"acc", "8 0 DELTA 1 0 0 =", "25.00"},
        {"acc", "0 DELTA 5 =", "Error"},
        {"acc", ". 1 2 5 ROUND", "0.13"},
        {"acc", ". 1 2 5 ± ROUND", "-0.13"},
        {"acc", "1 . 0 0 5 ROUND", "1.01"},
        {"acc", "2 . 6 7 5 ROUND", "2.68"},
        {"acc", "1 0 GT+ 2 0 GT+ GT", "30.00"},
        {"acc", "1 0 GT+ 5", "5"},
    };
    for (const Case& c : cases) {
        Keypad k(layoutNamed(c.layout));
        k.keys(QString::fromUtf8(c.keys));
        EXPECT_EQ(k.display(), QString::fromUtf8(c.display)) << c.layout << ": " << c.keys;
    }
}

TEST(KeypadCalculator, EqualsAddsOneHistoryEntryWithTheKeyLabels) {
    Keypad k;
    k.keys("5 + 3 = =");
    ASSERT_EQ(k.history.size(), 1);
    EXPECT_EQ(k.history[0], (HistoryEntry{"5 + 3", "8"}));
    k.keys("=");
    EXPECT_EQ(k.history.size(), 1) << "= with nothing pending adds nothing";

    Keypad div;
    div.keys("9 ÷ 0 =");
    EXPECT_EQ(div.history.value(0), (HistoryEntry{"9 ÷ 0", "Error"}));

    Keypad acc(KeypadLayout::accounting);
    acc.keys("1 0 0 TK 2 0 =");
    EXPECT_EQ(acc.history.value(0), (HistoryEntry{"100 Markup 20", "120.00"}));
}

// Values the engine computed continue at full precision; the display shows ten digits only.
TEST(KeypadCalculator, ComputedValuesKeepTheirPrecision) {
    Keypad k(KeypadLayout::engineering);
    k.keys("π × 2 =");
    EXPECT_DOUBLE_EQ(k.calc.displayValue(), 2 * M_PI);
    EXPECT_EQ(k.history.value(0), (HistoryEntry{"3.141592654 × 2", "6.283185307"}));

    Keypad third;
    third.keys("1 ÷ 3 = × 3 =");
    EXPECT_EQ(third.display(), "1");

    Keypad neg(KeypadLayout::engineering);
    neg.keys("π ± + π =");
    EXPECT_EQ(neg.display(), "0") << "sign change keeps the exact value";

    Keypad mem(KeypadLayout::engineering);
    mem.keys("π M+ C MR × 2 =");
    EXPECT_EQ(mem.display(), "6.283185307");
    EXPECT_DOUBLE_EQ(mem.calc.displayValue(), 2 * M_PI);

    Keypad typed;
    typed.keys("π 1 . 5 × 2 =");
    EXPECT_EQ(typed.display(), "3") << "a typed number replaces the exact value";
}

// "Error" is no number: it is not carried on as 0 and does not spoil memory or the grand total.
TEST(KeypadCalculator, ErrorIsNotCarriedOnAsZero) {
    const Case cases[] = {
        {"simple", "9 ÷ 0 = + 5 =", "5"},   {"simple", "9 ÷ 0 = %", "Error"},
        {"acc", "9 ÷ 0 = ROUND", "Error"},  {"acc", "9 ÷ 0 = VAT+", "Error"},
        {"simple", "9 ÷ 0 = 7", "7"},       {"simple", "9 ÷ 0 = C", "0"},
        {"simple", "4 + 9 ÷ 0 = 3 =", "3"},
    };
    for (const Case& c : cases) {
        Keypad k(layoutNamed(c.layout));
        k.keys(QString::fromUtf8(c.keys));
        EXPECT_EQ(k.display(), QString::fromUtf8(c.display)) << c.keys;
    }
    Keypad k;
    k.keys("5 M+ 1 ÷ 0 = M+ MR");
    EXPECT_EQ(k.display(), "5");
    EXPECT_EQ(k.calc.memory(), 5);
    Keypad gt(KeypadLayout::accounting);
    gt.keys("5 GT+ 1 ÷ 0 = GT+ GT");
    EXPECT_EQ(gt.display(), "5.00");
    Keypad pending;
    pending.keys("9 ÷ 0 = +");
    EXPECT_FALSE(pending.calc.pendingOp().has_value());
}

TEST(KeypadCalculator, IndicatorLineShowsMemoryAngleAndGrandTotal) {
    Keypad simple;
    EXPECT_EQ(simple.calc.indicatorLine(), "");
    simple.keys("3 M+ C");
    EXPECT_EQ(simple.calc.indicatorLine(), "M") << "C keeps the memory";
    simple.keys("MC");
    EXPECT_EQ(simple.calc.indicatorLine(), "");

    Keypad eng(KeypadLayout::engineering);
    EXPECT_EQ(eng.calc.indicatorLine(), "DEG");
    eng.keys("Deg");
    EXPECT_EQ(eng.calc.indicatorLine(), "RAD");
    eng.keys("2 M−");
    EXPECT_EQ(eng.calc.indicatorLine(), "M  RAD");

    Keypad acc(KeypadLayout::accounting);
    EXPECT_EQ(acc.calc.indicatorLine(), "¤");
    acc.keys("1 0 GT+ 2 0 GT+ GT");
    EXPECT_EQ(acc.calc.indicatorLine(), "¤  GT");
    acc.keys("C");
    EXPECT_EQ(acc.calc.indicatorLine(), "¤  GT") << "C keeps the grand total";
    acc.keys("GTC");
    EXPECT_EQ(acc.calc.indicatorLine(), "¤");
}

TEST(KeypadCalculator, MirrorTextFollowsTheCalculationInProgress) {
    Keypad k;
    EXPECT_EQ(k.calc.mirrorText(), "");
    k.keys("1 2 +");
    EXPECT_EQ(k.calc.mirrorText(), "12 +");
    k.keys("3");
    EXPECT_EQ(k.calc.mirrorText(), "12 + 3");
    k.keys("×");
    EXPECT_EQ(k.calc.mirrorText(), "15 *");
    k.keys("2 =");
    EXPECT_EQ(k.calc.mirrorText(), "30");
    Keypad acc(KeypadLayout::accounting);
    acc.keys("1 0 0 TK");
    EXPECT_EQ(acc.calc.mirrorText(), "100 Markup");
}

TEST(KeypadCalculator, RecallingAStepPutsItBackPending) {
    Keypad k;
    ASSERT_TRUE(k.calc.recallStep("12 × 5"));
    EXPECT_EQ(k.calc.accumulator(), 12);
    EXPECT_EQ(k.calc.pendingOp(), QString("×"));
    EXPECT_EQ(k.display(), "5");
    k.keys("=");
    EXPECT_EQ(k.display(), "60");

    Keypad acc(KeypadLayout::accounting);
    ASSERT_TRUE(acc.calc.recallStep("100 Markup 20"));
    acc.keys("=");
    EXPECT_EQ(acc.display(), "120.00");

    for (const char* expr : {"2+3*4", "1 + 2 + 3", "x + 2", "3 foo 4", "9 ÷ Error"}) {
        Keypad other;
        EXPECT_FALSE(other.calc.recallStep(QString::fromUtf8(expr))) << expr;
    }
}

TEST(KeypadCalculator, NumberTexts) {
    EXPECT_EQ(KeypadCalculator::trimmed(0.1 + 0.2), "0.3");
    EXPECT_EQ(KeypadCalculator::trimmed(1.0 / 3), "0.3333333333");
    EXPECT_EQ(KeypadCalculator::trimmed(1e15), "1e+15");
    EXPECT_EQ(KeypadCalculator::trimmed(1e-5), "1e-05");
    EXPECT_EQ(KeypadCalculator::trimmed(2.5), "2.5");
    const std::pair<const char*, const char*> grouped[] = {
        {"1234567", "1 234 567"}, {"-1234567.891", "-1 234 567.891"},
        {"1234.", "1 234."},      {"123", "123"},
        {"1e+15", "1e+15"},       {"Error", "Error"},
        {"-0.", "-0."},           {"1234.56789", "1 234.56789"},
    };
    for (auto [in, out] : grouped)
        EXPECT_EQ(KeypadCalculator::groupedForDisplay(in), out) << in;
    EXPECT_EQ(KeypadCalculator::groupDigits("12a456"), "12a456");
}

TEST(KeypadCalculator, RoundsToCentsOnTheDecimalForm) {
    const std::pair<double, double> cases[] = {
        {1.005, 1.01},   {0.125, 0.13},   {-0.125, -0.13},
        {2.675, 2.68},   {1.004999, 1.0}, {0.995, 1.0},
        {99.995, 100.0}, {-0.004, -0.0},  {123456789.125, 123456789.13},
        {5, 5},          {1e20, 1e20},
    };
    for (auto [in, out] : cases)
        EXPECT_DOUBLE_EQ(KeypadCalculator::roundedToCents(in), out) << in;
    EXPECT_TRUE(std::isnan(KeypadCalculator::roundedToCents(std::nan(""))));
}
