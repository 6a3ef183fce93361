#include "calculator/color/Color.h"
#include "ColorPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tovrika;

TEST(Color, ComponentsAreClampedAndNotNumbersBecomeZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const Color c = Color::rgb(nan, inf, -0.5, 7);
    EXPECT_EQ(c.components()[0], 0);
    EXPECT_EQ(c.components()[1], 1);
    EXPECT_EQ(c.components()[2], 0);
    EXPECT_EQ(c.alpha(), 1);
    EXPECT_EQ(Color::gray(-inf).components()[0], 0);
    EXPECT_EQ(Color::cmyk(2, nan, 0.5, -1).components(), (std::array<double, 4>{1, 0, 0.5, 0}));
}

TEST(Color, OtherSpacesInRGB) {
    EXPECT_EQ(Color::gray(0.25).toRGB(), Color::rgb(0.25, 0.25, 0.25));
    EXPECT_EQ(Color::cmyk(0, 0, 0, 0).toRGB(), Color::rgb(1, 1, 1)) << "no ink is white";
    EXPECT_EQ(Color::cmyk(1, 1, 1, 1).toRGB(), Color::rgb(0, 0, 0));
    EXPECT_EQ(Color::cmyk(0, 0, 0, 1).toRGB(), Color::rgb(0, 0, 0)) << "black ink alone is black";
    EXPECT_EQ(Color::cmyk(1, 0, 0, 0).toRGB(), Color::rgb(0, 1, 1)) << "cyan";
    const Color half = Color::cmyk(0.5, 0.25, 0, 0.5).toRGB();
    EXPECT_DOUBLE_EQ(half.red(), 0.25);
    EXPECT_DOUBLE_EQ(half.green(), 0.375);
    EXPECT_DOUBLE_EQ(half.blue(), 0.5);
    EXPECT_EQ(Color::cmyk(0, 0, 0, 0, 0.5).toRGB().alpha(), 0.5);
}

TEST(Color, ChannelsRoundHalvesAwayFromZero) {
    EXPECT_EQ(channels(Color::rgb(0.9, 0.2, 0.52)), (std::array<int, 3>{230, 51, 133})) << "229.5 gives 230";
    EXPECT_EQ(channels(Color::rgb(0.5, 1.5 / 255, 0)), (std::array<int, 3>{128, 2, 0}));
    EXPECT_EQ(channels(Color::rgb(0.2, 0.52, 0.9)), (std::array<int, 3>{51, 133, 230}));
}

TEST(Color, HexString) {
    EXPECT_EQ(hexString(Color::rgb(0.2, 0.52, 0.9)), "#3385E6");
    EXPECT_EQ(hexString(Color::rgb(0, 0, 0)), "#000000");
    EXPECT_EQ(hexString(Color::rgb(1, 1, 1)), "#FFFFFF");
    EXPECT_EQ(hexString(Color::rgb(10 / 255.0, 171 / 255.0, 12 / 255.0)), "#0AAB0C");
    EXPECT_EQ(hexString(Color::cmyk(0, 1, 1, 0)), "#FF0000") << "other spaces by their RGB form";
    EXPECT_EQ(hexString(Color::gray(0.5)), "#808080");
}

TEST(Color, ReadsHexTexts) {
    struct Case {
        const char* text;
        const char* hex; // nullptr: does not read
    };
    const Case cases[] = {
        {"#abc", "#AABBCC"},
        {"abc", "#AABBCC"},
        {"  #AABBCC  ", "#AABBCC"},
        {"#AABBCC\n", "#AABBCC"},
        {"\t3385e6\r\n", "#3385E6"},
        {"000000", "#000000"},
        {"#FfFfFf", "#FFFFFF"},
        {"#3385E6FF", nullptr},
        {"##3385E6", nullptr},
        {"33 85 E6", nullptr},
        {"+3385E", nullptr},
        {"", nullptr},
        {"#", nullptr},
        {"#ab", nullptr},
        {"#abcd", nullptr},
        {"0x3385E6", nullptr},
        {"#GGGGGG", nullptr},
        {"#12345", nullptr},
        {"３３８５Ｅ６", nullptr},
    };
    for (const Case& c : cases) {
        const auto color = colorFromHex(QString::fromUtf8(c.text));
        if (c.hex) {
            ASSERT_TRUE(color) << c.text;
            EXPECT_EQ(hexString(*color), c.hex) << c.text;
        } else {
            EXPECT_FALSE(color) << c.text;
        }
    }
}

namespace {
struct HsvFromRgb {
    int r, g, b;
    double h, s, v;
};
struct RgbFromHsv {
    double h, s, v;
    double r, g, b;
};
#include "HsvReference.inc"
} // namespace

// Python's colorsys is the outside reference; the sums differ from it only in rounding.
TEST(Color, HueSaturationBrightnessMatchColorsys) {
    for (const auto& row : hsvFromRgb) {
        const HSB got = hsb(Color::rgb(row.r / 255.0, row.g / 255.0, row.b / 255.0));
        EXPECT_NEAR(got.hue, row.h, 1e-12) << row.r << ' ' << row.g << ' ' << row.b;
        EXPECT_NEAR(got.saturation, row.s, 1e-12) << row.r << ' ' << row.g << ' ' << row.b;
        EXPECT_NEAR(got.brightness, row.v, 1e-12) << row.r << ' ' << row.g << ' ' << row.b;
    }
    for (const auto& row : rgbFromHsv) {
        const Color got = colorFromHSB(row.h, row.s, row.v);
        EXPECT_NEAR(got.red(), row.r, 1e-12) << row.h << ' ' << row.s << ' ' << row.v;
        EXPECT_NEAR(got.green(), row.g, 1e-12) << row.h << ' ' << row.s << ' ' << row.v;
        EXPECT_NEAR(got.blue(), row.b, 1e-12) << row.h << ' ' << row.s << ' ' << row.v;
    }
}

TEST(Color, HueOfOneIsRedAgainAndTheInitialColourReadsAsShown) {
    EXPECT_EQ(hexString(colorFromHSB(1, 1, 1)), "#FF0000");
    EXPECT_EQ(hexString(colorFromHSB(2.5, 1, 1)), hexString(colorFromHSB(0.5, 1, 1)));
    const HSB initial = hsb(Color::rgb(0.2, 0.52, 0.9));
    EXPECT_EQ(std::lround(initial.hue * 360), 213);
    EXPECT_EQ(std::lround(initial.saturation * 100), 78);
    EXPECT_EQ(std::lround(initial.brightness * 100), 90);
}
