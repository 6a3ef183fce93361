#include "calculator/graph/PlotGeometry.h"

#include <QElapsedTimer>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;
using G = PlotGeometry;

TEST(PlotNumbers, NumberTextTable) {
    const std::pair<double, const char*> cases[] = {
        {3, "3"},       {-12, "-12"},       {-0.0, "0"},         {0.25, "0.25"},     {2.5, "2.5"},
        {1000, "1000"}, {999999, "999999"}, {1000000, "1e+06"},  {2000000, "2e+06"}, {1234567, "1.23457e+06"},
        {NAN, "nan"},   {INFINITY, "inf"},  {-INFINITY, "-inf"}, {1e-5, "1e-05"},    {-2.5e7, "-2.5e+07"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(G::trimNum(v), text) << v;
}

TEST(PlotNumbers, NiceStepTable) {
    const std::pair<double, double> cases[] = {
        {1, 1},   {1.49, 1},    {1.5, 2},     {3.49, 2}, {3.5, 5}, {7.49, 5}, {7.5, 10},
        {2.5, 2}, {0.03, 0.02}, {1860, 2000}, {0, 1},    {-4, 1},  {NAN, 1},  {INFINITY, 1},
    };
    for (const auto& [raw, step] : cases)
        EXPECT_NEAR(G::niceStep(raw), step, 1e-12 * std::max(1.0, step)) << raw;
}

TEST(PlotRange, YRangeTable) {
    const auto linear = [](int n, double from, double to) {
        std::vector<double> v;
        for (int i = 0; i <= n; ++i)
            v.push_back(from + i * (to - from) / n);
        return v;
    };
    std::vector<double> squares;
    for (double x : linear(400, -10, 10))
        squares.push_back(x * x);
    struct Case {
        const char* name;
        std::vector<double> samples;
        double lo, hi;
    };
    const Case cases[] = {
        {"constant 2", std::vector<double>(50, 2), -0.24, 3.24},
        {"constant 5", std::vector<double>(50, 5), 3.84, 6.16},
        {"constant -5", std::vector<double>(50, -5), -6.16, -3.84},
        {"constant 0", std::vector<double>(50, 0), -1.16, 1.16},
        {"x over 401 samples", linear(400, -10, 10), -11.136, 11.136},
        {"x squared pulls zero in", squares, -0.08 * 9.8 * 9.8, 0},
        {"single value", {7}, 5.84, 8.16},
    };
    for (const Case& c : cases) {
        const auto r = G::yRange(c.samples);
        ASSERT_TRUE(r) << c.name;
        EXPECT_NEAR(r->lo, c.lo, 1e-9) << c.name;
        if (c.hi != 0) {
            EXPECT_NEAR(r->hi, c.hi, 1e-9) << c.name;
        }
    }
    const auto sq = G::yRange(squares);
    EXPECT_NEAR(sq->hi, 103.72, 0.01); // 98th percentile of x² is 9.6² = 92.16, plus 8 %
    EXPECT_FALSE(G::yRange({}));
}

TEST(PlotRange, HugeConstantsAndOverflowGiveADrawableRangeOrNone) {
    // From 2^53 on, lo - 1 == lo: the range must still have a height.
    for (double c : {std::ldexp(1.0, 54), -std::ldexp(1.0, 60), 1e300}) {
        const auto r = G::yRange(std::vector<double>(10, c));
        ASSERT_TRUE(r) << c;
        EXPECT_GT(r->hi - r->lo, 0) << c;
        EXPECT_TRUE(r->lo < c && c < r->hi) << c;
    }
    EXPECT_FALSE(G::yRange({-1.7e308, 1.7e308})) << "a height that overflows has nothing to draw";
}

TEST(PlotGrid, GridValuesStopAtTheCapAndOnBadInput) {
    EXPECT_EQ(G::gridValues(-10, 10, 5), (std::vector<double>{-10, -5, 0, 5, 10}));
    EXPECT_EQ(G::gridValues(-9.6, 9.6, 5), (std::vector<double>{-5, 0, 5}));
    EXPECT_TRUE(G::gridValues(0, 1e6, 1).empty()) << "too many lines";
    EXPECT_TRUE(G::gridValues(-INFINITY, 0, 1).empty());
    EXPECT_TRUE(G::gridValues(0, 1, 0).empty());
    EXPECT_TRUE(G::gridValues(0, 1, NAN).empty());
    // A step below the precision of the bounds: the same value over and over, capped.
    const double big = 1e17;
    const auto v = G::gridValues(big, big + 64, 2);
    EXPECT_LE(int(v.size()), G::kMaxGridLines);
}

TEST(PlotPlan, IdentityOver400PointsGivesTheDocumentedGridAndLabels) {
    const G::Plan p = G::plan([](double x) { return x; }, -10, 10, QSizeF(400, 300));
    ASSERT_TRUE(p.drawn);
    EXPECT_EQ(p.xs.size(), 401u);
    EXPECT_NEAR(p.ylo, -11.136, 1e-9);
    EXPECT_NEAR(p.yhi, 11.136, 1e-9);
    EXPECT_DOUBLE_EQ(p.xStep, 2);
    EXPECT_DOUBLE_EQ(p.yStep, 5);
    QStringList xl, yl;
    for (const auto& l : p.xLabels)
        xl << l.text;
    for (const auto& l : p.yLabels)
        yl << l.text;
    EXPECT_EQ(xl.join(' '), "-10 -8 -6 -4 -2 2 4 6 8 10");
    EXPECT_EQ(yl.join(' '), "-10 -5 5 10");
    EXPECT_EQ(p.axes.size(), 2u);
    EXPECT_EQ(p.curve.size(), 1u);
    // The x labels sit just below the x axis, the y labels right of the y axis.
    EXPECT_DOUBLE_EQ(p.xLabels[0].topLeft.y(), 150 + 2);
    EXPECT_DOUBLE_EQ(p.yLabels[0].topLeft.x(), 200 + 3);
}

namespace {

// Whether any drawn segment of the curve crosses the x value (a line drawn across a pole).
bool bridges(const G::Plan& p, double W, double x, double xmin, double xmax) {
    const double px = (x - xmin) / (xmax - xmin) * W;
    for (const QPolygonF& piece : p.curve)
        for (int i = 1; i < piece.size(); ++i)
            if (piece[i - 1].x() < px && piece[i].x() > px) return true;
    return false;
}

} // namespace

TEST(PlotCurve, BreaksAtPolesAndUndefinedPoints) {
    const double W = 400;
    // 1/x: the sample at 0 is infinite; two branches.
    const G::Plan inv = G::plan([](double x) { return 1 / x; }, -10, 10, QSizeF(W, 300));
    EXPECT_EQ(inv.curve.size(), 2u);
    EXPECT_FALSE(bridges(inv, W, 0, -10, 10));
    // 1/(x-0.03): the pole falls between samples; the jump from far below to far above breaks it.
    const G::Plan shifted = G::plan([](double x) { return 1 / (x - 0.03); }, -10, 10, QSizeF(W, 300));
    EXPECT_GE(shifted.curve.size(), 2u);
    EXPECT_FALSE(bridges(shifted, W, 0.03, -10, 10));
    // tan over -5..5: poles at ±π/2 and ±3π/2, no line across any.
    const G::Plan tan = G::plan([](double x) { return std::tan(x); }, -5, 5, QSizeF(W, 300));
    EXPECT_GE(tan.curve.size(), 5u);
    for (double pole : {-3 * M_PI / 2, -M_PI / 2, M_PI / 2, 3 * M_PI / 2})
        EXPECT_FALSE(bridges(tan, W, pole, -5, 5)) << pole;
    // sqrt over -10..10: NaN on the left, drawn from x = 0 rightwards only.
    const G::Plan root = G::plan([](double x) { return std::sqrt(x); }, -10, 10, QSizeF(W, 300));
    ASSERT_EQ(root.curve.size(), 1u);
    EXPECT_DOUBLE_EQ(root.curve[0].first().x(), 200);
    EXPECT_DOUBLE_EQ(root.curve[0].last().x(), 400);
    // A NaN hole in the middle splits the curve.
    const G::Plan hole =
        G::plan([](double x) { return std::fabs(x) < 1 ? NAN : x; }, -10, 10, QSizeF(W, 300));
    EXPECT_EQ(hole.curve.size(), 2u);
    // Steep values are clamped to 20 % of the height beyond the picture.
    for (const QPolygonF& piece : tan.curve)
        for (const QPointF& pt : piece) {
            EXPECT_GE(pt.y(), -0.2 * 300 - 1e-9);
            EXPECT_LE(pt.y(), 1.2 * 300 + 1e-9);
        }
}

TEST(PlotPlan, DegenerateInputsDrawTheBackgroundOnlyAndReturnQuickly) {
    const auto identity = [](double x) { return x; };
    struct Case {
        const char* name;
        G::Function fn;
        double xmin, xmax;
        QSizeF size;
    };
    const Case cases[] = {
        {"no function", nullptr, -10, 10, {400, 300}},
        {"equal bounds", identity, 5, 5, {400, 300}},
        {"reversed bounds", identity, 3, -3, {400, 300}},
        {"NaN bound", identity, NAN, 10, {400, 300}},
        {"infinite range", identity, -INFINITY, INFINITY, {400, 300}},
        {"infinite upper", identity, 0, INFINITY, {400, 300}},
        {"range overflows", identity, -1e308, 1e308, {400, 300}},
        {"undefined everywhere", [](double) { return NAN; }, -10, 10, {400, 300}},
        {"tiny view", identity, -10, 10, {2, 300}},
        {"values overflow the height",
         [](double x) { return x > 0 ? 1.7e308 : -1.7e308; },
         -1,
         1,
         {400, 300}},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const G::Plan p = G::plan(c.fn, c.xmin, c.xmax, c.size);
        EXPECT_LT(timer.elapsed(), 1000) << c.name;
        EXPECT_FALSE(p.drawn) << c.name;
        EXPECT_TRUE(p.grid.empty() && p.curve.empty() && p.xLabels.empty()) << c.name;
    }
    // Ranges that stay drawable but used to stall the grid loop end with a bounded grid.
    const std::tuple<const char*, G::Function, double, double> drawable[] = {
        {"constant 2^54", [](double) { return std::ldexp(1.0, 54); }, -10, 10},
        {"step below the bounds' precision", identity, 1e17, 1e17 + 64},
        {"wide finite range", identity, -1e307, 1e307},
    };
    for (const auto& [name, fn, lo, hi] : drawable) {
        QElapsedTimer timer;
        timer.start();
        const G::Plan p = G::plan(fn, lo, hi, QSizeF(400, 300));
        EXPECT_LT(timer.elapsed(), 1000) << name;
        EXPECT_TRUE(p.drawn) << name;
        EXPECT_LE(p.grid.size(), size_t(2 * G::kMaxGridLines)) << name;
    }
}

TEST(PlotReadout, TextDotAndPlacement) {
    const auto square = [](double x) { return x * x; };
    const QSizeF size(400, 300);
    const G::Plan p = G::plan(square, -10, 10, size);
    const auto r = G::readout(square, -10, 10, size, p, 300);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "x = 5    y = 25");
    ASSERT_TRUE(r->dot);
    EXPECT_DOUBLE_EQ(r->dot->x(), 300);
    EXPECT_NEAR(r->dot->y(), 300 - (25 - p.ylo) / (p.yhi - p.ylo) * 300, 1e-9);

    const auto root = [](double x) { return std::sqrt(x); };
    const G::Plan rp = G::plan(root, -10, 10, size);
    const auto undefined = G::readout(root, -10, 10, size, rp, 100);
    ASSERT_TRUE(undefined);
    EXPECT_EQ(undefined->text, QString::fromUtf8("x = -5    y = —"));
    EXPECT_FALSE(undefined->dot);

    EXPECT_FALSE(G::readout(square, -10, 10, size, p, -1));
    EXPECT_FALSE(G::readout(square, -10, 10, size, p, 401));
    EXPECT_FALSE(G::readout(square, 5, 5, size, G::plan(square, 5, 5, size), 100));
}
