// The drawn pictures and the appearance colours, checked pixel by pixel.
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"

#include <QPainter>

namespace tovrika::test {
namespace {

class DrawnIconsTest : public SimFixture {
protected:
    void setDark(bool dark) {
        if (dark)
            world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", "Dark");
        else
            world.defaults->remove(platform::Defaults::globalDomain, "AppleInterfaceStyle");
    }
    // The colour a fill with `c` leaves in an image: what drawing under the appearance gives.
    static QColor drawn(const QColor& c) {
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter(&img).fillRect(img.rect(), c);
        return img.pixelColor(2, 2);
    }
    // A pixel of a point-sized image at a point position (images are drawn at 2 pixels a point).
    static QColor at(const QImage& img, double x, double y) {
        const double s = img.devicePixelRatio();
        return img.pixelColor(int(x * s), int(y * s));
    }
    static bool near(const QColor& a, const QColor& b, int tolerance = 3) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
    }
};

TEST_F(DrawnIconsTest, NamedColoursFollowTheAppearance) {
    struct Case {
        const NamedColor* colour;
        QString name;
        QColor light, dark;
    };
    const QList<Case> cases = {
        {&TaskbarPanel::startAzure(), "TovrikaStartAzure", QColor(0, 77, 184), QColor(97, 194, 255)},
        {&TaskbarPanel::startFolderTeal(), "TovrikaStartTeal", QColor(8, 97, 82), QColor(133, 235, 204)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.colour->name, c.name);
        EXPECT_TRUE(near(drawn(c.colour->resolve(appearance::darkAqua)), c.dark));
        EXPECT_TRUE(near(drawn(c.colour->resolve("NSAppearanceNameVibrantDark")), c.dark));
        EXPECT_TRUE(near(drawn(c.colour->resolve(appearance::aqua)), c.light));
        EXPECT_TRUE(near(drawn(c.colour->resolve("Sepia")), c.light)) << "no match: light";
        // The desktop's own appearance, asked again at each drawing.
        setDark(true);
        EXPECT_TRUE(near(drawn(c.colour->current(world.defaults.get())), c.dark));
        setDark(false);
        EXPECT_TRUE(near(drawn(c.colour->current(world.defaults.get())), c.light));
    }
    EXPECT_EQ(&TaskbarPanel::startAzure(), &TaskbarPanel::startAzure()) << "made once";
}

TEST_F(DrawnIconsTest, StartIconIsATwoByTwoGridWithAGapOfTwoAndAHalfPoints) {
    const QColor blue(26, 158, 255);
    // Into a 20 × 20 rectangle: tiles of 8.75 at 0 and 11.25 (drawn at 4 pixels a point).
    QImage img(80, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.scale(4, 4);
        drawn::paintStartIcon(p, QRectF(0, 0, 20, 20));
    }
    auto px = [&](double x, double y) { return img.pixelColor(int(x * 4), int(y * 4)); };
    for (double x : {4.0, 15.5})
        for (double y : {4.0, 15.5})
            EXPECT_TRUE(near(px(x, y), blue)) << x << "," << y;
    EXPECT_EQ(px(10, 4).alpha(), 0) << "the gap from 8.75 to 11.25";
    EXPECT_EQ(px(4, 10).alpha(), 0);
    EXPECT_GT(px(8.6, 4).alpha(), 200);
    EXPECT_GT(px(11.4, 4).alpha(), 200);
    EXPECT_EQ(px(19.9, 19.9).alpha(), 0) << "rounded corner";

    const QImage& icon = TaskbarPanel::startIcon();
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(24, 24));
    EXPECT_TRUE(near(at(icon, 5, 5), blue));
    EXPECT_EQ(at(icon, 12, 5).alpha(), 0);
    EXPECT_TRUE(icon.text("template").isEmpty());
}

TEST_F(DrawnIconsTest, CalculatorGlyphIsAStrokedBodyWithADisplayAndSixKeys) {
    const QImage glyph = TaskbarPanel::calculatorGlyph(16);
    EXPECT_EQ(glyph.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(glyph.text("template"), "true");
    // Points given y-up, read from the image y-down.
    auto up = [&](double x, double y) { return at(glyph, x, 16 - y); };
    EXPECT_EQ(up(5.5, 8.8).alpha(), 0) << "the body is stroked, not filled";
    EXPECT_EQ(up(8, 9.5).alpha(), 0);
    EXPECT_GT(up(3.52, 8).alpha(), 200) << "left edge of the body";
    EXPECT_GT(up(12.48, 8).alpha(), 200) << "right edge";
    EXPECT_GT(up(8, 11.8).alpha(), 200) << "the display";
    EXPECT_EQ(up(8, 13.75).alpha(), 0) << "above the display";
    const double minX = 3.52, w = 8.96, h = 14.08, minY = 0.96;
    for (double y : {minY + 0.2 * h, minY + 0.42 * h})
        for (double x : {minX + 0.24 * w, minX + w / 2, minX + w - 0.24 * w}) {
            const QColor key = up(x, y);
            EXPECT_GT(key.alpha(), 150) << "key at " << x << "," << y;
            EXPECT_TRUE(key.red() < 10 && key.green() < 10 && key.blue() < 10) << "black";
        }
    EXPECT_EQ(up(minX + 0.24 * w, minY + 0.31 * h).alpha(), 0) << "between the key rows";
}

TEST_F(DrawnIconsTest, BrandImagesAreEmblemsInTheAccentColour) {
    const QImage& tray = TaskbarPanel::brandTrayIcon();
    const QImage& start = TaskbarPanel::brandStartIcon();
    EXPECT_EQ(tray.deviceIndependentSize(), QSizeF(22, 22));
    EXPECT_EQ(start.deviceIndependentSize(), QSizeF(24, 24));
    // The tray image is inset by 2.86 points on every edge; the start image is not.
    EXPECT_EQ(at(tray, 2.4, 11).alpha(), 0);
    EXPECT_EQ(at(tray, 19.6, 11).alpha(), 0);
    EXPECT_EQ(at(tray, 3.2, 11).alpha(), 255);
    EXPECT_EQ(at(start, 0.3, 12).alpha(), 255);
    EXPECT_EQ(at(start, 0.2, 0.2).alpha(), 0) << "curved corner";
    const QColor accent = at(start, 12, 2);
    EXPECT_EQ(accent.alpha(), 255);
    EXPECT_TRUE(near(at(tray, 11, 4), accent));
    // White letters in the middle.
    int white = 0;
    for (int x = 0; x < start.width(); ++x)
        for (int y = 0; y < start.height(); ++y)
            if (start.pixelColor(x, y) == QColor(Qt::white)) ++white;
    EXPECT_GT(white, 20);
    EXPECT_TRUE(tray.text("template").isEmpty());
}

} // namespace
} // namespace tovrika::test
