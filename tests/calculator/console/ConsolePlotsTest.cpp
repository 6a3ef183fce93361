#include "calculator/console/ConsolePlots.h"
#include "calculator/engine/ScriptEvaluator.h"

#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::consoleplots;

namespace {

// Distinct colours, so a pixel tells what was drawn there.
const PlotColors kColors{QColor(250, 250, 250), QColor(90, 90, 90), QColor(120, 120, 120),
                         QColor(10, 200, 40)};

// Reference binomial probabilities by the recurrence P(k+1) = P(k) (n-k)/(k+1) p/(1-p), in long double.
std::vector<long double> binomialReference(int n, long double p) {
    std::vector<long double> out(size_t(n) + 1);
    out[0] = std::pow(1.0L - p, (long double)n);
    for (int k = 0; k < n; ++k)
        out[size_t(k) + 1] = out[size_t(k)] * (long double)(n - k) / (long double)(k + 1) * p / (1.0L - p);
    return out;
}

std::vector<long double> poissonReference(long double lambda, int last) {
    std::vector<long double> out(size_t(last) + 1);
    out[0] = std::exp(-lambda);
    for (int k = 0; k < last; ++k)
        out[size_t(k) + 1] = out[size_t(k)] * lambda / (long double)(k + 1);
    return out;
}

// Relative agreement where the reference is a normal double, absolute where it is (nearly) subnormal.
void expectClose(double got, long double want, const std::string& what) {
    ASSERT_TRUE(std::isfinite(got)) << what;
    if (want > 1e-280L)
        EXPECT_NEAR(got / double(want), 1.0, 1e-9) << what << " got " << got << " want " << double(want);
    else
        EXPECT_LT(std::fabs(got), 1e-270) << what;
}

// Pixel at a point of the layout (y up from the bottom edge), in the image's device pixels.
QColor pixelAt(const QImage& image, double x, double yUp) {
    const double dpr = image.devicePixelRatio();
    const double h = image.height() / dpr;
    return image.pixelColor(int(x * dpr), int((h - yUp) * dpr));
}

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(ConsolePlots, BinomialHeightsMatchTheRecurrenceUpTo200) {
    for (const int n : {1, 2, 10, 50, 170, 171, 172, 199, 200}) {
        for (const double p : {0.5, 0.1, 0.9, 0.01, 0.999}) {
            const Series s = binomialSeries(n, p);
            const auto want = binomialReference(n, p);
            ASSERT_EQ(s.points.size(), qsizetype(n) + 1) << n;
            double total = 0;
            for (int k = 0; k <= n; ++k) {
                EXPECT_EQ(s.points[k].x(), k);
                expectClose(s.points[k].y(), want[size_t(k)],
                            "n=" + std::to_string(n) + " p=" + std::to_string(p) + " k=" + std::to_string(k));
                total += s.points[k].y();
            }
            EXPECT_NEAR(total, 1.0, 1e-9) << n << " " << p;
        }
    }
}

TEST(ConsolePlots, BinomialEdgesOfPAndFractionalN) {
    // p = 1: everything at k = n; p = 0: everything at k = 0.
    const Series one = binomialSeries(10, 1);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(one.points[k].y(), 0) << k;
    EXPECT_DOUBLE_EQ(one.points[10].y(), 1);
    const Series zero = binomialSeries(10, 0);
    EXPECT_DOUBLE_EQ(zero.points[0].y(), 1);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(zero.points[k].y(), 0) << k;

    // A fractional n keeps its fraction in the coefficient and the exponent; bars stop at floor(n).
    const double n = 10.5;
    const double p = 0.3;
    const Series frac = binomialSeries(n, p);
    ASSERT_EQ(frac.points.size(), 11);
    for (int k = 0; k <= 10; ++k) {
        const long double c = std::tgamma((long double)n + 1) /
                              (std::tgamma((long double)k + 1) * std::tgamma((long double)n - k + 1));
        expectClose(frac.points[k].y(),
                    c * std::pow((long double)p, k) * std::pow(1.0L - p, (long double)n - k),
                    "k=" + std::to_string(k));
    }
    EXPECT_EQ(frac.title, QStringLiteral("Bin(n = 10, p = 0.3)"));
    EXPECT_EQ(binomialSeries(200, 0.5).title, QStringLiteral("Bin(n = 200, p = 0.5)"));
}

TEST(ConsolePlots, PoissonHeightsMatchTheRecurrence) {
    struct Case {
        double lambda;
        int last;
    };
    for (const Case c :
         {Case{0.5, 9}, Case{1, 11}, Case{4, 19}, Case{30, 60}, Case{99.5, 60}, Case{100, 60}}) {
        const Series s = poissonSeries(c.lambda);
        ASSERT_EQ(s.points.size(), c.last + 1) << c.lambda;
        const auto want = poissonReference(c.lambda, c.last);
        EXPECT_DOUBLE_EQ(s.points[0].y(), std::exp(-c.lambda));
        for (int k = 0; k <= c.last; ++k)
            expectClose(s.points[k].y(), want[size_t(k)],
                        "lambda=" + std::to_string(c.lambda) + " k=" + std::to_string(k));
    }
    EXPECT_EQ(poissonSeries(4).title, QStringLiteral("Pois(λ = 4)"));
    EXPECT_EQ(poissonSeries(2.5).title, QStringLiteral("Pois(λ = 2.5)"));
}

TEST(ConsolePlots, NormalCurvePointsAndTitle) {
    const auto standard = normalSeries(0, 1);
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->title, QStringLiteral("N(μ = 0, σ = 1)"));
    EXPECT_TRUE(standard->points.size() == 200 || standard->points.size() == 201);
    EXPECT_DOUBLE_EQ(standard->points.first().x(), -4);
    EXPECT_NEAR(standard->points[100].x(), 0, 1e-12);
    EXPECT_NEAR(standard->points[100].y(), 1 / std::sqrt(2 * M_PI), 1e-12);

    // sigma below 0.0001 (also 0) draws with 0.0001, and the title says so.
    const auto narrow = normalSeries(0, 0);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->title, QStringLiteral("N(μ = 0, σ = 0.0001)"));
    EXPECT_NEAR(narrow->points.first().x(), -0.0004, 1e-15);

    const auto shifted = normalSeries(1, 2);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->title, QStringLiteral("N(μ = 1, σ = 2)"));
    EXPECT_DOUBLE_EQ(shifted->points.first().x(), -7);
}

TEST(ConsolePlots, NormalCurveThatCannotSpanAWidthEndsAtOnce) {
    ScriptEvaluator ev;
    QElapsedTimer timer;
    timer.start();
    // 1e20 +- 4 rounds to 1e20: the step is 0 and x never passes the end.
    for (const QString& line : {QStringLiteral("plotnorm(1e20, 1)"), QStringLiteral("plotnorm(inf, 1)"),
                                QStringLiteral("plotnorm(nan, 1)"), QStringLiteral("plotnorm(0, inf)"),
                                QStringLiteral("plotnorm(0, nan)"), QStringLiteral("plotnorm(0, 1e308)")}) {
        const SpecialPlot plot = specialPlot(line, ev, kColors);
        EXPECT_FALSE(plot.image) << line.toStdString();
        EXPECT_TRUE(plot.message.startsWith(QStringLiteral("⚠ "))) << line.toStdString();
    }
    EXPECT_LT(timer.elapsed(), 2000);
    // Large but resolvable values still draw.
    EXPECT_TRUE(specialPlot(QStringLiteral("plotnorm(1e6, 1)"), ev, kColors).image);
    EXPECT_TRUE(specialPlot(QStringLiteral("plotnorm(0, 1e300)"), ev, kColors).image);
}

TEST(ConsolePlots, SpecialCommandsTable) {
    struct Case {
        const char* line;
        std::optional<QSize> size;
    };
    const QSize chart(460, 240);
    const Case cases[] = {
        {"plot3d(x+y, 0, 91, 0, 59)", QSize(460, 300)},
        {"plot3d(x+y, 0, 91, 0, 59, 7)", QSize(460, 300)}, // extra arguments are ignored
        {"plot3d(x*y, 1, 1, 0, 2)", std::nullopt},         // empty x range
        {"plot3d(x, -1, 1, -1)", std::nullopt},            // four arguments
        {"plot3d(1, -1, 1, -1, 1)", std::nullopt},         // flat
        {"plot3d(x+y, a, 1, -1, 1)", std::nullopt},        // a bound that is no number
        {"plot3d(undefined_name, -1, 1, -1, 1)", std::nullopt},
        {"plotnorm()", chart},
        {"plotnorm(0, 0)", chart},
        {"plotnorm(abc, xyz)", chart}, // not numbers: mu 0, sigma 1
        {"PLOTNORM(1, 2)", chart},
        {" \tplotnorm(1, 2)\t ", chart},
        {"plotnorm (1, 2)", std::nullopt},
        {"plotnorm(1, 2", std::nullopt},
        {"plotbinom(10, 0.5)", chart},
        {"plotbinom(10, 1,5)", chart}, // three arguments: p = 1
        {"plotbinom(10, 0)", chart},
        {"plotbinom(200, 0.5)", chart},
        {"plotbinom(0, 0.5)", std::nullopt},
        {"plotbinom(201, 0.5)", std::nullopt},
        {"plotbinom(10)", std::nullopt},
        {"plotbinom(10, 1.5)", std::nullopt},
        {"plotbinom(nan, 0.5)", std::nullopt},
        {"plotpoisson(4)", chart},
        {"plotpoisson(100)", chart},
        {"plotpoisson(100.5)", std::nullopt},
        {"plotpoisson(0)", std::nullopt},
        {"plotpoisson(-1)", std::nullopt},
        {"plotsomething(1)", std::nullopt},
        {"plot(sin(x))", std::nullopt}, // drawn by the function plot, not here
        {"2+2", std::nullopt},
    };
    ScriptEvaluator ev;
    for (const Case& c : cases) {
        const SpecialPlot plot = specialPlot(QString::fromUtf8(c.line), ev, kColors);
        ASSERT_EQ(plot.image.has_value(), c.size.has_value()) << c.line;
        EXPECT_TRUE(plot.message.isEmpty()) << c.line;
        if (c.size) {
            EXPECT_EQ(plot.image->size(), *c.size) << c.line;
            EXPECT_EQ(plot.image->deviceIndependentSize().toSize(), *c.size) << c.line;
        }
    }
    // Twice the pixels at a device pixel ratio of 2, the same size in points.
    const SpecialPlot hi = specialPlot(QStringLiteral("plotpoisson(4)"), ev, kColors, 2);
    ASSERT_TRUE(hi.image);
    EXPECT_EQ(hi.image->size(), QSize(920, 480));
    EXPECT_EQ(hi.image->deviceIndependentSize().toSize(), chart);
}

TEST(ConsolePlots, ArgumentsSplitAtTopLevelCommas) {
    const auto call = splitPlotCall(QStringLiteral("plot3d(max(x, y), -1, 1 , (2), 3)"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, QStringLiteral("plot3d"));
    EXPECT_EQ(call->args, QStringList({"max(x, y)", "-1", "1", "(2)", "3"}));
    EXPECT_EQ(splitPlotCall(QStringLiteral("plotnorm()"))->args, QStringList({""}));
    EXPECT_FALSE(splitPlotCall(QStringLiteral("plotnorm")));
    EXPECT_EQ(plotNumber(QStringLiteral("1.5")), 1.5);
    EXPECT_EQ(plotNumber(QStringLiteral("-2e3")), -2000);
    EXPECT_EQ(plotNumber(QStringLiteral("0x10")), 16);
    EXPECT_FALSE(plotNumber(QStringLiteral(" 1")));
    EXPECT_FALSE(plotNumber(QStringLiteral("1x")));
    EXPECT_FALSE(plotNumber(QString()));
}

TEST(ConsolePlots, SurfaceSamplesTheGridAndRestoresXAndY) {
    ScriptEvaluator ev;
    ev.vars.insert(QStringLiteral("x"), 5);
    const auto grid = sampleSurface(ev, QStringLiteral("x+y"), 0, 91, 0, 59);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->zmin, 0);
    EXPECT_EQ(grid->zmax, 150);
    for (const auto& [r, c] : {std::pair{0, 0}, {0, 91}, {59, 0}, {59, 91}, {30, 45}})
        EXPECT_EQ(grid->at(r, c), double(r + c));
    const QList<PlotLabel> labels = {{"0", QPointF(40, 12)},
                                     {"91", QPointF(420, 12)},
                                     {"0", QPointF(6, 28)},
                                     {"59", QPointF(6, 270)},
                                     {QStringLiteral("z ∈ [0; 150]"), QPointF(40, 282)}};
    EXPECT_EQ(surfaceLabels(*grid), labels);
    EXPECT_EQ(ev.vars.value(QStringLiteral("x")), 5);
    EXPECT_FALSE(ev.vars.contains(QStringLiteral("y")));

    // Cells that fail stay empty; the rest are drawn and the empty ones show the background.
    const auto half = sampleSurface(ev, QStringLiteral("sqrt(x)"), -1, 1, 0, 1);
    ASSERT_TRUE(half);
    EXPECT_FALSE(half->at(10, 0));
    EXPECT_TRUE(half->at(10, 91));
    const auto image = surfaceImage(*half, kColors);
    ASSERT_TRUE(image);
    const PlotFrame f = surfaceFrame();
    EXPECT_EQ(pixelAt(*image, f.left + f.width * 0.25, f.bottom + f.height / 2), kColors.background);
    EXPECT_NE(pixelAt(*image, f.left + f.width * 0.9, f.bottom + f.height / 2), kColors.background);
}

TEST(ConsolePlots, SurfaceColoursRunFromDarkBlueToBrightRed) {
    ScriptEvaluator ev;
    const auto grid = sampleSurface(ev, QStringLiteral("x+y"), 0, 91, 0, 59);
    ASSERT_TRUE(grid);
    const auto image = surfaceImage(*grid, kColors);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(460, 300));
    const PlotFrame f = surfaceFrame();
    const double w = f.width / kSurfaceColumns;
    const double h = f.height / kSurfaceRows;
    // Row 0 (y1, zmin at column 0) is at the bottom.
    const QColor low = pixelAt(*image, f.left + 0.5 * w, f.bottom + 0.5 * h);
    const QColor high = pixelAt(*image, f.left + f.width - 0.5 * w, f.bottom + f.height - 0.5 * h);
    EXPECT_TRUE(near(low, QColor::fromHsvF(0.66f, 0.85f, 0.55f), 3)) << low.name().toStdString();
    EXPECT_TRUE(near(high, QColor::fromHsvF(0.0f, 0.85f, 0.95f), 3)) << high.name().toStdString();
    // Outside the plot rectangle: the background.
    EXPECT_EQ(pixelAt(*image, 20, 150), kColors.background);
}

TEST(ConsolePlots, BarsFillTheirSlotsInProportion) {
    const Series s = binomialSeries(10, 0.5);
    const auto image = barsImage(s.points, s.title, kColors);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(460, 240));
    const PlotFrame f = chartFrame();
    const double slot = f.width / 11;
    const auto centre = [&](int i) { return f.left + i * slot + 0.5 * slot; };
    // Bar 5 is the highest: it fills the whole height.
    EXPECT_EQ(pixelAt(*image, centre(5), f.bottom + 2), kColors.curve);
    EXPECT_EQ(pixelAt(*image, centre(5), f.bottom + f.height - 2), kColors.curve);
    // Bar 3 is 120/252 of it: filled below that height, empty above.
    const double top3 = f.height * 120.0 / 252.0;
    EXPECT_EQ(pixelAt(*image, centre(3), f.bottom + top3 - 2), kColors.curve);
    EXPECT_EQ(pixelAt(*image, centre(3), f.bottom + top3 + 2), kColors.background);
    // Bar 0 (1/252) is under a point high; the gaps between slots stay empty.
    EXPECT_EQ(pixelAt(*image, centre(0), f.bottom + 5), kColors.background);
    EXPECT_EQ(pixelAt(*image, f.left + 5 * slot + 0.05 * slot, f.bottom + 20), kColors.background);

    // 201 bars of n = 200 are at least a point wide each and all finite.
    const Series wide = binomialSeries(200, 0.5);
    ASSERT_EQ(wide.points.size(), 201);
    for (const QPointF& p : wide.points)
        EXPECT_TRUE(std::isfinite(p.y()));
    const auto wideImage = barsImage(wide.points, wide.title, kColors);
    ASSERT_TRUE(wideImage);
    // Bars narrower than two pixels blend into the background at their edges: mostly the curve colour.
    const QColor mid =
        pixelAt(*wideImage, f.left + 100 * (f.width / 201) + 0.5 * (f.width / 201), f.bottom + f.height - 2);
    EXPECT_GT(mid.green() - mid.red(), 100) << mid.name().toStdString();

    EXPECT_FALSE(barsImage({}, QStringLiteral("t"), kColors));
    EXPECT_FALSE(barsImage({QPointF(0, 0), QPointF(1, 0)}, QStringLiteral("t"), kColors));
}

TEST(ConsolePlots, ChartLabelsSitUnderAndAboveTheFrame) {
    const QList<PlotLabel> curve = {
        {"N(μ = 0, σ = 1)", QPointF(40, 220)}, {"-4", QPointF(40, 8)}, {"4", QPointF(414, 8)}};
    EXPECT_EQ(chartLabels(QStringLiteral("N(μ = 0, σ = 1)"), -4, 4, false), curve);
    const QList<PlotLabel> bars = {
        {"Pois(λ = 4)", QPointF(40, 220)}, {"0", QPointF(40, 8)}, {"19", QPointF(420, 8)}};
    EXPECT_EQ(chartLabels(QStringLiteral("Pois(λ = 4)"), 0, 19, true), bars);
    EXPECT_EQ(chartLabels(QString(), 0.5, 1e21, true)[2].text, QStringLiteral("1e+21"));
}

TEST(ConsolePlots, CurveNeedsWidthAndHeight) {
    const auto s = normalSeries(0, 1);
    ASSERT_TRUE(s);
    const auto image = curveImage(s->points, s->title, kColors);
    ASSERT_TRUE(image);
    const PlotFrame f = chartFrame();
    // The peak touches the top of the plot rectangle in the middle.
    bool found = false;
    for (double dy = -2; dy <= 2; dy += 0.5)
        found =
            found || near(pixelAt(*image, f.left + f.width / 2, f.bottom + f.height + dy), kColors.curve, 40);
    EXPECT_TRUE(found);
    // Far from the curve inside the rectangle: background.
    EXPECT_EQ(pixelAt(*image, f.left + f.width / 2, f.bottom + f.height / 2), kColors.background);

    EXPECT_FALSE(curveImage({QPointF(0, 1)}, QString(), kColors));
    EXPECT_FALSE(curveImage({QPointF(1, 1), QPointF(1, 2)}, QString(), kColors));
    EXPECT_FALSE(curveImage({QPointF(0, 0), QPointF(1, -1)}, QString(), kColors));
}

TEST(ConsolePlots, PlotLinkEncodesAllButLettersAndDigits) {
    EXPECT_EQ(plotLink(QStringLiteral("sin(x) + 1")),
              QStringLiteral("ostplot://plot?e=sin%28x%29%20%2B%201"));
    EXPECT_EQ(plotLink(QStringLiteral("x^2/2")), QStringLiteral("ostplot://plot?e=x%5E2%2F2"));
    EXPECT_EQ(plotLink(QStringLiteral("Жx*π")), QStringLiteral("ostplot://plot?e=Жx%2Aπ"));
    EXPECT_EQ(plotLink(QStringLiteral("a&e=b#")), QStringLiteral("ostplot://plot?e=a%26e%3Db%23"));
    EXPECT_EQ(plotLink(QStringLiteral("x·2")), QStringLiteral("ostplot://plot?e=x%C2%B72"));
}
