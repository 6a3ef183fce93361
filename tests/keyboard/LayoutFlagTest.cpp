#include "keyboard/LayoutFlag.h"
#include "app/AppMode.h"
#include "ui/Emblem.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {

class LayoutFlagTest : public ::testing::Test {
protected:
    void TearDown() override { AppMode::overrideForTesting(std::nullopt); }
    static int colouredPixels(const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 0 &&
                    (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40))
                    ++n;
            }
        return n;
    }
};

TEST_F(LayoutFlagTest, CountryCodesBecomeRegionalIndicators) {
    EXPECT_EQ(LayoutFlag::country().size(), 45);
    EXPECT_EQ(LayoutFlag::country().value("he"), "IL");
    EXPECT_EQ(LayoutFlag::flagEmoji("US"), QString::fromUtf8("🇺🇸"));
    EXPECT_EQ(LayoutFlag::flagEmoji("ua"), QString::fromUtf8("🇺🇦"));
    EXPECT_FALSE(LayoutFlag::flagEmoji("U1"));
    EXPECT_FALSE(LayoutFlag::flagEmoji(""));
}

TEST_F(LayoutFlagTest, KnownLanguagesGetTheirCountrysFlag) {
    const QImage en = LayoutFlag::image(QString("en"), 18);
    EXPECT_EQ(en.size(), QSize(36, 36));
    EXPECT_FALSE(en.isNull());
    EXPECT_EQ(en, LayoutFlag::image(QString("EN"), 18));
    EXPECT_EQ(en, LayoutFlag::draw(QString::fromUtf8("🇺🇸"), 18));
    EXPECT_NE(en, LayoutFlag::image(QString("uk"), 18));
    EXPECT_NE(LayoutFlag::image(QString("zh"), 18), LayoutFlag::image(QString("he"), 18));
    EXPECT_GT(colouredPixels(en), 50) << "the flag comes from the colour emoji font";
    EXPECT_EQ(LayoutFlag::image(QString("ru"), 36).size(), QSize(72, 72));
}

TEST_F(LayoutFlagTest, OtherCodesGetALetteredBadge) {
    EXPECT_EQ(LayoutFlag::image(QString("mn"), 18), Emblem::image(18, 0.28, 0.5, 0, QString("MN")));
    EXPECT_EQ(LayoutFlag::image(QString(""), 18), Emblem::image(18, 0.28, 0.5, 0, QString("")));
    AppMode::overrideForTesting(false);
    EXPECT_EQ(LayoutFlag::image(std::nullopt, 18), Emblem::image(18, 0.28, 0.5, 0, QString("TK")));
    AppMode::overrideForTesting(true);
    EXPECT_EQ(LayoutFlag::image(std::nullopt, 18), Emblem::image(18, 0.28, 0.5, 0, QString("QN")));
}

} // namespace
