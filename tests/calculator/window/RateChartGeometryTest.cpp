#include "calculator/window/RateChartGeometry.h"

#include <gtest/gtest.h>

using namespace tovrika;
using Geo = RateChartGeometry;

namespace {

// Every character 6 wide, 10 high.
QSizeF measure(const QString& text, Geo::Font) {
    return QSizeF(6.0 * text.size(), 10);
}

std::vector<RatePoint> points(std::initializer_list<std::pair<int, double>> dayValues) {
    std::vector<RatePoint> out;
    for (auto [day, value] : dayValues)
        out.push_back({QDate(2024, 5, day).startOfDay(), value});
    return out;
}

const QSizeF size(460, 234); // plot 400 x 200

} // namespace

TEST(RateChartGeometry, Trim) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1.5, "1.5"},     {2.0, "2"},   {0.123456, "0.1235"}, {0.00004, "0"},
                 {-0.00004, "-0"}, {100, "100"}, {-3.25, "-3.25"},     {1234.56789, "1234.5679"}};
    for (const Case& c : cases)
        EXPECT_EQ(Geo::trim(c.v), c.text) << c.v;
}

TEST(RateChartGeometry, MapsDatesAndValuesIntoThePlot) {
    const auto plan = Geo::plan(points({{1, 10}, {3, 12}, {5, 11}}), "1 USD → RUB", std::nullopt,
                                std::nullopt, size, measure);
    ASSERT_TRUE(plan.chart);
    EXPECT_FALSE(plan.placeholder);
    EXPECT_EQ(plan.plot, QRectF(52, 16, 400, 200));
    EXPECT_DOUBLE_EQ(plan.lo, 10 - 0.12);
    EXPECT_DOUBLE_EQ(plan.hi, 12 + 0.12);
    ASSERT_EQ(plan.line.size(), 3);
    EXPECT_DOUBLE_EQ(plan.line[0].x(), 52);
    EXPECT_DOUBLE_EQ(plan.line[1].x(), 252);
    EXPECT_DOUBLE_EQ(plan.line[2].x(), 452);
    EXPECT_NEAR(plan.line[1].y(), 16 + 0.12 / 2.24 * 200, 1e-9);
    EXPECT_NEAR(plan.line[0].y(), 16 + 2.12 / 2.24 * 200, 1e-9);
    // The area is closed along the bottom of the plot.
    ASSERT_EQ(plan.area.size(), 5);
    EXPECT_EQ(plan.area[3], QPointF(452, 216));
    EXPECT_EQ(plan.area[4], QPointF(52, 216));
    // Five grid lines from the bottom value up, labelled beside them.
    ASSERT_EQ(plan.grid.size(), 5u);
    EXPECT_DOUBLE_EQ(plan.grid[0].y1(), 216);
    EXPECT_DOUBLE_EQ(plan.grid[4].y1(), 16);
    EXPECT_EQ(plan.grid[2], QLineF(52, 116, 452, 116));
    EXPECT_EQ(plan.valueLabels[0].text, "9.88");
    EXPECT_EQ(plan.valueLabels[4].text, "12.12");
    EXPECT_EQ(plan.valueLabels[2].topLeft, QPointF(4, 110));
    // First, middle and last dates, kept inside the view.
    ASSERT_EQ(plan.dateLabels.size(), 3u);
    EXPECT_EQ(plan.dateLabels[0].text, "01.05");
    EXPECT_EQ(plan.dateLabels[1].text, "03.05");
    EXPECT_EQ(plan.dateLabels[2].text, "05.05");
    EXPECT_EQ(plan.dateLabels[0].topLeft, QPointF(38, 221));
    EXPECT_EQ(plan.dateLabels[2].topLeft, QPointF(428, 221));
    // Caption: last value and change.
    ASSERT_TRUE(plan.caption);
    EXPECT_EQ(plan.caption->text, "1 USD → RUB   11   +10%");
    EXPECT_EQ(plan.caption->topLeft, QPointF(52, 1));
    EXPECT_TRUE(plan.rising);
}

TEST(RateChartGeometry, DateLabelsStayInsideANarrowView) {
    const auto plan =
        Geo::plan(points({{1, 1}, {2, 2}}), "", std::nullopt, std::nullopt, QSizeF(80, 60), measure);
    ASSERT_TRUE(plan.chart);
    EXPECT_EQ(plan.dateLabels[0].topLeft.x(), 38);
    EXPECT_EQ(plan.dateLabels[2].topLeft.x(), 48); // 72 - 14 limited to 80 - 32
    EXPECT_FALSE(plan.caption);
}

TEST(RateChartGeometry, ConstantSeriesIsAFlatLineInTheMiddle) {
    const auto plan =
        Geo::plan(points({{1, 5}, {2, 5}, {4, 5}}), "c", std::nullopt, std::nullopt, size, measure);
    ASSERT_TRUE(plan.chart);
    EXPECT_DOUBLE_EQ(plan.lo, 4.5 - 0.06);
    EXPECT_DOUBLE_EQ(plan.hi, 5.5 + 0.06);
    for (const QPointF& p : plan.line)
        EXPECT_DOUBLE_EQ(p.y(), 116);
    EXPECT_EQ(plan.caption->text, "c   5   +0%"); // no change counts as a rise
    EXPECT_TRUE(plan.rising);
}

TEST(RateChartGeometry, FallingCaptionAndZeroFirstValue) {
    auto plan = Geo::plan(points({{1, 4}, {2, 3}}), "p", std::nullopt, std::nullopt, size, measure);
    EXPECT_EQ(plan.caption->text, "p   3   -25%");
    EXPECT_FALSE(plan.rising);
    plan = Geo::plan(points({{1, 0}, {2, 3}}), "p", std::nullopt, std::nullopt, size, measure);
    EXPECT_EQ(plan.caption->text, "p   3   +0%");
}

TEST(RateChartGeometry, PlaceholderAndTooSmallViews) {
    // The placeholder is centred.
    auto plan = Geo::plan({}, "cap", QString("Loading…"), std::nullopt, size, measure);
    ASSERT_TRUE(plan.placeholder);
    EXPECT_EQ(plan.placeholder->topLeft, QPointF((460 - 48) * 0.5, (234 - 10) * 0.5));
    EXPECT_FALSE(plan.chart);
    // One point with its placeholder shows the placeholder, not an empty chart.
    plan =
        Geo::plan(points({{1, 5}}), "cap", QString("No data for this period"), std::nullopt, size, measure);
    ASSERT_TRUE(plan.placeholder);
    EXPECT_EQ(plan.placeholder->text, "No data for this period");
    EXPECT_FALSE(plan.chart);
    // Nothing but the background: too few points, or too little room.
    EXPECT_FALSE(Geo::plan({}, "cap", std::nullopt, std::nullopt, size, measure).chart);
    const auto two = points({{1, 5}, {2, 6}});
    for (QSizeF s : {QSizeF(40, 200), QSizeF(200, 40), QSizeF(70, 200), QSizeF(200, 44)}) {
        plan = Geo::plan(two, "cap", std::nullopt, std::nullopt, s, measure);
        EXPECT_FALSE(plan.chart) << s.width() << "x" << s.height();
        EXPECT_FALSE(plan.placeholder);
    }
    EXPECT_TRUE(Geo::plan(two, "cap", std::nullopt, std::nullopt, QSizeF(71, 45), measure).chart);
    // A placeholder with a full series is not drawn.
    plan = Geo::plan(two, "cap", QString("stale"), std::nullopt, size, measure);
    EXPECT_TRUE(plan.chart);
    EXPECT_FALSE(plan.placeholder);
}

TEST(RateChartGeometry, ReadoutMarksTheNearestPoint) {
    // Points on days 1, 2 and 11: the plot's 400 points span 10 days.
    const auto series = points({{1, 10}, {2, 11}, {11, 12}});
    struct Case {
        double hoverX;
        int day; // 0: no read-out
    } cases[] = {{51.9, 0}, {52, 1},    {71.9, 1},   {72, 1} /* equal distance: the earlier */,
                 {72.1, 2}, {271.9, 2}, {272.1, 11}, {452, 11},
                 {452.1, 0}};
    for (const Case& c : cases) {
        const auto plan = Geo::plan(series, "cap", std::nullopt, c.hoverX, size, measure);
        if (c.day == 0) {
            EXPECT_FALSE(plan.readout) << c.hoverX;
            continue;
        }
        ASSERT_TRUE(plan.readout) << c.hoverX;
        const double x = 52 + (c.day - 1) * 40.0;
        EXPECT_DOUBLE_EQ(plan.readout->centre.x(), x) << c.hoverX;
        EXPECT_EQ(plan.readout->line, QLineF(x, 16, x, 216));
    }
    const auto plan = Geo::plan(series, "cap", std::nullopt, 60.0, size, measure);
    EXPECT_EQ(plan.readout->text.text, "01.05.2024   10");
    // Text 15 characters, 90 wide: starts 8 right of the point.
    EXPECT_EQ(plan.readout->text.topLeft, QPointF(60, 20));
    EXPECT_EQ(plan.readout->box, QRectF(56, 18, 98, 14));
}

TEST(RateChartGeometry, TooltipIsPushedLeftNearTheRightEdge) {
    const auto series = points({{1, 10}, {11, 12}});
    auto plan = Geo::plan(series, "", std::nullopt, 452.0, size, measure);
    ASSERT_TRUE(plan.readout);
    EXPECT_DOUBLE_EQ(plan.readout->text.topLeft.x(), 460 - 90 - 14);
    // A view too narrow for both rules keeps the text's end 14 before the right edge.
    plan = Geo::plan(series, "", std::nullopt, 100.0, QSizeF(120, 100), measure);
    ASSERT_TRUE(plan.readout);
    EXPECT_DOUBLE_EQ(plan.readout->text.topLeft.x(), 120 - 90 - 14);
}
