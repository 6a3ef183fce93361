#include "calculator/graph/GraphInput.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;
using Outcome = GraphInput::Outcome;

TEST(GraphInput, BoundsReadWholeNumbersOrFallBack) {
    struct Case {
        const char* text;
        double expected; // NaN: expect NaN
    };
    const Case cases[] = {
        {"1,5", 1.5},      {"4", 4},
        {"-3.25", -3.25},  {"+2", 2},
        {"1e3", 1000},     {"0x1p3", 8},
        {"abc", -10},      {"", -10},
        {" 1", -10},       {"1 ", -10},
        {"1.2.3", -10},    {"5x", -10},
        {"inf", INFINITY}, {"-Infinity", -INFINITY},
        {"nan", NAN},      {"1e400", INFINITY},
    };
    for (const Case& c : cases) {
        const double v = GraphInput::readBound(c.text, -10);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << c.text;
        else
            EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(GraphInput, RangesMustBeFiniteOrderedAndNotOverflow) {
    const std::tuple<const char*, const char*, Outcome> cases[] = {
        {"-10", "10", Outcome::plotted},
        {"1,5", "4", Outcome::plotted},
        {"abc", "", Outcome::plotted},
        {"5", "5", Outcome::invalidRange},
        {"3", "-3", Outcome::invalidRange},
        {"nan", "10", Outcome::invalidRange},
        {"-inf", "inf", Outcome::invalidRange},
        {"0", "inf", Outcome::invalidRange},
        {"-1e308", "1e308", Outcome::invalidRange},
        {"0", "1e308", Outcome::plotted},
        {"1e400", "1e401", Outcome::invalidRange},
    };
    for (const auto& [lo, hi, outcome] : cases) {
        const auto r = GraphInput::read("sin(x)", lo, hi);
        EXPECT_EQ(r.outcome, outcome) << lo << " … " << hi;
    }
    const auto r = GraphInput::read("x", "1,5", "4");
    EXPECT_EQ(r.xmin, 1.5);
    EXPECT_EQ(r.xmax, 4);
    const auto fallback = GraphInput::read("x", "abc", "");
    EXPECT_EQ(fallback.xmin, -10);
    EXPECT_EQ(fallback.xmax, 10);
}

TEST(GraphInput, FormulasCompileLikeTheCalculatorTypesThem) {
    const std::pair<const char*, double (*)(double)> same[] = {
        {"Sin (X)", [](double x) { return std::sin(x); }},
        {"2x", [](double x) { return 2 * x; }},
        {"x^2-3", [](double x) { return x * x - 3; }},
    };
    for (const auto& [text, expected] : same) {
        const auto r = GraphInput::read(text, "-10", "10");
        ASSERT_EQ(r.outcome, Outcome::plotted) << text;
        for (double x : {-2.5, 0.0, 1.0, 3.0})
            EXPECT_NEAR((*r.function)(x), expected(x), 1e-12) << text << " at " << x;
    }
    for (const char* bad : {"", "sin(", "x+", "(x"})
        EXPECT_EQ(GraphInput::read(bad, "-10", "10").outcome, Outcome::cannotParse) << bad;
    EXPECT_EQ(GraphInput::statusText(Outcome::plotted), "");
    EXPECT_EQ(GraphInput::statusText(Outcome::invalidRange), "X range is invalid");
    EXPECT_EQ(GraphInput::statusText(Outcome::cannotParse), "Cannot parse the function");
}
