// The wheel and square pickers: what a press reports, what the bitmaps hold, when they are rebuilt.
#include "calculator/color/ColorPickers.h"
#include "ColorPrinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

struct Picks {
    QList<double> hues;
    QList<std::pair<double, double>> sv;
};

void listen(ColorWheelView& w, Picks& p) {
    w.onPickHue = [&p](double h) { p.hues << h; };
    w.onPickSV = [&p](double s, double v) { p.sv << std::pair{s, v}; };
}

QImage rendered(QWidget& w) {
    QImage shot(w.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    w.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    return shot;
}

bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) return false;
    return true;
}

QColor byteColour(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return QColor(p[0], p[1], p[2], p[3]);
}

} // namespace

TEST(ColorWheelView, TriangleCornersReportTheirValues) {
    ColorWheelView w;
    w.resize(190, 190);
    w.setColor(Color::rgb(0.2, 0.52, 0.9));
    Picks p;
    listen(w, p);
    const double hue = hsb(w.color()).hue;
    const auto v = w.triangleVertices(hue);
    struct Case {
        QPointF at;
        double s, b;
    };
    for (const Case& c :
         {Case{v[0], 1, 1}, Case{v[1], 0, 1}, Case{v[2], 0, 0},
          Case{w.trianglePoint(hue, 0.5, 0.5), 0.5, 0.5}, Case{w.trianglePoint(hue, 0.25, 0.8), 0.25, 0.8}}) {
        p.sv.clear();
        w.press(c.at);
        w.release();
        ASSERT_EQ(p.sv.size(), 1);
        EXPECT_NEAR(p.sv[0].first, c.s, 1e-9) << c.at.x() << ',' << c.at.y();
        EXPECT_NEAR(p.sv[0].second, c.b, 1e-9) << c.at.x() << ',' << c.at.y();
    }
    EXPECT_TRUE(p.hues.isEmpty());
}

TEST(ColorWheelView, PressesOutsideTheTriangleAreClampedAndDragsKeepTheirTarget) {
    ColorWheelView w;
    w.resize(190, 190);
    Picks p;
    listen(w, p);
    const QPointF c = w.centre();
    const double inner = w.innerRadius();
    // Between the triangle and the ring, all round.
    w.press(c + QPointF(0, inner - 1));
    for (int i = 0; i < 36; ++i) {
        const double a = i * M_PI / 18;
        w.drag(c + QPointF(std::cos(a), std::sin(a)) * (inner - 2));
    }
    // And far outside the view while the drag lasts.
    w.drag(QPointF(-500, 900));
    w.release();
    EXPECT_TRUE(p.hues.isEmpty()) << "a drag that starts in the triangle never moves the hue";
    EXPECT_EQ(p.sv.size(), 38);
    for (auto [s, b] : p.sv) {
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 1);
        EXPECT_GE(b, 0);
        EXPECT_LE(b, 1);
    }
    // A drag that starts on the ring keeps moving the hue, even through the middle.
    p = {};
    w.press(c + QPointF(w.side() / 2 - 3, 0));
    w.drag(c + QPointF(0, -10));
    w.drag(c + QPointF(-40, 0));
    w.drag(QPointF(c.x() + 60, c.y() + 60));
    w.release();
    EXPECT_TRUE(p.sv.isEmpty());
    ASSERT_EQ(p.hues.size(), 4);
    EXPECT_DOUBLE_EQ(p.hues[0], 0);
    EXPECT_DOUBLE_EQ(p.hues[1], 0.25);
    EXPECT_DOUBLE_EQ(p.hues[2], 0.5);
    EXPECT_DOUBLE_EQ(p.hues[3], 0.875);
    // Without a press nothing is picked; a press outside the ring moves the hue.
    p = {};
    w.drag(c);
    EXPECT_TRUE(p.hues.isEmpty() && p.sv.isEmpty());
    w.press(QPointF(0, 0));
    ASSERT_EQ(p.hues.size(), 1);
    EXPECT_DOUBLE_EQ(p.hues[0], 0.375);
}

TEST(ColorWheelView, RingPixelsCarryTheHues) {
    const QImage ring = ColorWheelView::makeRing(200, ColorWheelView::ringWidthRatio);
    ASSERT_EQ(ring.size(), QSize(200, 200));
    // Mid-ring at 0°, 90°, 180°, 270° (y down in the image): red, chartreuse, cyan, violet.
    const QColor right = byteColour(ring, 190, 99);
    EXPECT_EQ(right.red(), 255);
    EXPECT_LE(right.green(), 2);
    EXPECT_EQ(right.blue(), 0);
    const QColor top = byteColour(ring, 99, 9);
    EXPECT_NEAR(top.red(), 128, 3);
    EXPECT_EQ(top.green(), 255);
    EXPECT_EQ(top.blue(), 0);
    const QColor left = byteColour(ring, 9, 99);
    EXPECT_EQ(left.red(), 0);
    EXPECT_EQ(left.green(), 255);
    EXPECT_NEAR(left.blue(), 255, 3);
    EXPECT_EQ(byteColour(ring, 100, 100).alpha(), 0) << "inside the ring";
    EXPECT_EQ(byteColour(ring, 0, 0).alpha(), 0) << "outside the ring";
    EXPECT_EQ(ColorWheelView::makeRing(3, 0.18).size(), QSize(16, 16));
}

TEST(ColorWheelView, AHueOfOneIsAHueOfZero) {
    ColorWheelView w;
    w.resize(190, 190);
    const auto a = w.triangleVertices(0), b = w.triangleVertices(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i].x(), b[i].x(), 1e-9);
        EXPECT_NEAR(a[i].y(), b[i].y(), 1e-9);
    }
    EXPECT_EQ(w.makeTriangle(190, 0, 1), w.makeTriangle(190, 1, 1));
    // The pure-hue corner of hue 0 is red, the white corner white.
    const QImage t = w.makeTriangle(190, 0, 1);
    // Inside the triangle each pixel has the colour of its saturation and brightness (within the
    // half pixel between a point and its pixel's centre).
    for (auto [sat, bri] : {std::pair{0.9, 0.9}, {0.1, 0.95}, {0.5, 0.5}, {0.7, 0.3}}) {
        const QPointF at = w.trianglePoint(0, sat, bri);
        const QColor got = byteColour(t, int(at.x()), int(at.y()));
        const Color want = colorFromHSB(0, sat, bri);
        EXPECT_NEAR(got.red(), want.red() * 255, 5) << sat << ' ' << bri;
        EXPECT_NEAR(got.green(), want.green() * 255, 5) << sat << ' ' << bri;
        EXPECT_NEAR(got.blue(), want.blue() * 255, 5) << sat << ' ' << bri;
        EXPECT_EQ(got.alpha(), 255);
    }
    EXPECT_EQ(byteColour(t, 2, 2).alpha(), 0) << "outside the triangle";
}

TEST(ColorWheelView, OnlyANewHueOrSizeRebuildsTheImages) {
    ColorWheelView w;
    w.resize(190, 190);
    w.setColor(Color::rgb(0.2, 0.52, 0.9));
    rendered(w);
    const qint64 ring = w.ringCache().cacheKey(), triangle = w.triangleCache().cacheKey();
    ASSERT_FALSE(w.triangleCache().isNull());
    w.setColor(colorFromHSB(hsb(w.color()).hue, 0.3, 0.4)); // same hue, other brightness
    rendered(w);
    EXPECT_EQ(w.triangleCache().cacheKey(), triangle);
    EXPECT_EQ(w.ringCache().cacheKey(), ring);
    w.setColor(Color::rgb(1, 0, 0));
    rendered(w);
    EXPECT_NE(w.triangleCache().cacheKey(), triangle);
    EXPECT_EQ(w.ringCache().cacheKey(), ring);
    EXPECT_NEAR(w.renderedHue(), 0, 1e-12);
    w.resize(150, 160);
    rendered(w);
    EXPECT_NE(w.ringCache().cacheKey(), ring);
}

TEST(ColorPickers, TinyViewsDrawNothing) {
    ColorWheelView wheel;
    wheel.resize(20, 200);
    EXPECT_TRUE(blank(rendered(wheel)));
    wheel.resize(21, 21);
    EXPECT_FALSE(blank(rendered(wheel)));
    ColorSquareView square;
    for (QSize s : {QSize(8, 100), QSize(100, 8)}) {
        square.resize(s);
        EXPECT_TRUE(blank(rendered(square))) << s.width() << 'x' << s.height();
    }
    square.resize(9, 9);
    EXPECT_FALSE(blank(rendered(square)));
}

TEST(ColorSquareView, PixelsAndPicksFollowSaturationAndBrightness) {
    const QImage sq = ColorSquareView::makeSquare(150, 100, 0.5);
    ASSERT_EQ(sq.size(), QSize(150, 100));
    EXPECT_EQ(byteColour(sq, 149, 0), QColor(0, 255, 255, 255)) << "top right: the pure hue";
    EXPECT_EQ(byteColour(sq, 0, 0), QColor(255, 255, 255, 255)) << "top left: white";
    EXPECT_EQ(byteColour(sq, 77, 99), QColor(0, 0, 0, 255)) << "bottom: black";
    EXPECT_EQ(byteColour(sq, 0, 50), QColor(126, 126, 126, 255)) << "left edge: grey of brightness 1 - 50/99";
    EXPECT_EQ(ColorSquareView::makeSquare(3, 2, 0).size(), QSize(8, 8));

    ColorSquareView v;
    v.resize(150, 150);
    QList<std::pair<double, double>> picks;
    v.onPick = [&](double s, double b) { picks << std::pair{s, b}; };
    struct Case {
        QPoint at;
        double s, b;
    };
    for (const Case& c : {Case{{0, 0}, 0, 1}, Case{{150, 150}, 1, 0}, Case{{75, 30}, 0.5, 0.8},
                          Case{{-20, 400}, 0, 0}, Case{{999, -5}, 1, 1}}) {
        picks.clear();
        // Sent straight to the view: presses beyond its bounds too (a drag that left it).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.at), v.mapToGlobal(QPointF(c.at)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&v, &press);
        ASSERT_EQ(picks.size(), 1);
        EXPECT_DOUBLE_EQ(picks[0].first, c.s);
        EXPECT_DOUBLE_EQ(picks[0].second, c.b);
    }
    v.setColor(colorFromHSB(0.25, 1, 1));
    rendered(v);
    const qint64 key = v.cache().cacheKey();
    v.setColor(colorFromHSB(0.2505, 0.2, 0.3));
    rendered(v);
    EXPECT_EQ(v.cache().cacheKey(), key) << "a hue change of 0.001 or less keeps the image";
    v.setColor(colorFromHSB(0.26, 1, 1));
    rendered(v);
    EXPECT_NE(v.cache().cacheKey(), key);
}
