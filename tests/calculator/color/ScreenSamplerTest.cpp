// The screen sampler over a scripted screen image: the sampled pixel at the screen edges, the
// loupe's magnification, the overlay over every screen, and the pick as the colour mode runs it.
#include "ColorPrinters.h"
#include "calculator/color/ColorMemory.h"
#include "calculator/color/ColorModeBody.h"
#include "calculator/color/ColorModes.h"
#include "calculator/color/ScreenColorSampler.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/ApplicationHost.h"
#include "platform/GlobalPointer.h"
#include "platform/Pasteboard.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

// Every pixel tells where it is: red and green the low bits of x and y, blue their high bits.
QColor pixelAt(int x, int y) {
    return QColor(x % 256, y % 256, (x / 256) * 16 + y / 256);
}

QImage codedDesktop(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, pixelAt(x, y));
    return image;
}

QString hexAt(int x, int y) {
    const QColor c = pixelAt(x, y);
    return hexString(Color::rgb(c.redF(), c.greenF(), c.blueF()));
}

class ScreenSamplerTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        world.windowSystem.windows->desktopImage = codedDesktop(1920, 1080);
    }
    void startSampler(ScreenColorSampler& s) {
        s.start([this](const Color& c) { live << hexString(c); },
                [this](const std::optional<Color>& c) { done << (c ? hexString(*c) : QString("none")); });
        scheduler().runPending();
    }
    // The window system's services as the program hands them to the sampler.
    static ScreenSamplerServices samplerServices() {
        auto& r = platform::services();
        return {r.find<platform::Screens>(), r.find<platform::WindowServer>(),
                r.find<platform::GlobalPointer>(), r.find<platform::ApplicationHost>()};
    }
    QStringList live, done;
};

} // namespace

TEST_F(ScreenSamplerTest, TheMiddlePixelIsUnderTheCursorUpToTheScreenEdges) {
    ScreenColorSampler s(samplerServices());
    world.windowSystem.pointer->position = QPointF(700, 300);
    startSampler(s);
    ASSERT_NE(s.overlay(), nullptr);
    EXPECT_EQ(live, QStringList{hexAt(700, 300)}) << "the first sample is at the cursor";
    struct Case {
        double x, y; // Qt coordinates
        int px, py;  // the pixel under it
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {0.99, 0.5, 0, 0}, {1919.5, 1079.5, 1919, 1079}, {1919, 0, 1919, 0},
        {0, 1079, 0, 1079}, {8, 8, 8, 8},      {960.2, 540.7, 960, 540},     {300, 1079.9, 300, 1079}};
    for (const Case& c : cases) {
        live.clear();
        s.sample(QPointF(c.x, c.y));
        EXPECT_EQ(live, QStringList{hexAt(c.px, c.py)}) << c.x << ',' << c.y;
        const QImage cap = s.capture(QPointF(c.x, c.y));
        ASSERT_EQ(cap.size(), QSize(17, 17));
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                const int x = c.px + dx, y = c.py + dy;
                const bool inside = x >= 0 && y >= 0 && x < 1920 && y < 1080;
                const QColor want = inside ? pixelAt(x, y) : QColor(Qt::black);
                ASSERT_EQ(cap.pixelColor(dx + 8, dy + 8), want)
                    << c.x << ',' << c.y << " at " << dx << ',' << dy;
            }
        EXPECT_EQ(s.loupe()->hex, hexAt(c.px, c.py));
        EXPECT_EQ(s.loupe()->pixels, 17);
        const QPoint centre = s.loupe()->geometry().center();
        EXPECT_LE(std::abs(centre.x() - int(c.x)), 1);
        EXPECT_LE(std::abs(centre.y() - int(c.y)), 1);
    }
    s.confirm();
    EXPECT_EQ(done, QStringList{hexAt(300, 1079)});
    EXPECT_EQ(s.overlay(), nullptr);
}

// 17 × 17 pixels fill the 132-point circle: each cell shows its pixel, the middle one framed.
TEST_F(ScreenSamplerTest, TheLoupeMagnifiesSeventeenPixels) {
    ScreenColorSampler s(samplerServices());
    world.windowSystem.pointer->position = QPointF(400, 200);
    startSampler(s);
    LoupeView* loupe = s.loupe();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->size(), QSize(132, 132));
    QImage shot(loupe->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    loupe->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const double cell = 132.0 / 17;
    // Cells near the middle, away from the grid lines, the frame and the label plate.
    for (auto [i, j] : {std::pair{6, 6}, {10, 6}, {6, 10}, {7, 9}, {10, 10}, {3, 8}, {13, 8}, {8, 3}}) {
        const QPoint at(int((i + 0.5) * cell), int((j + 0.5) * cell));
        EXPECT_EQ(shot.pixelColor(at).rgb(), pixelAt(400 - 8 + i, 200 - 8 + j).rgb()) << i << ',' << j;
    }
    EXPECT_EQ(shot.pixelColor(2, 2).alpha(), 0) << "outside the circle nothing is drawn";
    EXPECT_EQ(loupe->hex, hexAt(400, 200));
    s.cancel();
    EXPECT_EQ(done, QStringList{"none"});
}

TEST_F(ScreenSamplerTest, TheOverlayCoversEveryScreenAndEndsOnce) {
    world.windowSystem.screens->setScreens(
        {platform::Screen{"A", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), 1.0},
         platform::Screen{"B", QRectF(1920, 280, 1280, 800), QRectF(1920, 280, 1280, 800), 1.0}});
    ScreenColorSampler s(samplerServices());
    world.windowSystem.pointer->position = QPointF(10, 10);
    startSampler(s);
    ASSERT_NE(s.overlay(), nullptr);
    EXPECT_EQ(s.overlay()->geometry(), QRect(0, 0, 3200, 1080));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Beyond the scripted desktop the second screen reads black.
    live.clear();
    s.sample(QPointF(2500, 500));
    EXPECT_EQ(live, QStringList{"#000000"});
    QTest::keyClick(s.overlay(), Qt::Key_Escape);
    EXPECT_EQ(done, QStringList{"none"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor shows again";
    s.close();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(done.size(), 1);
}

// The primary screen right of a second one and lower than the desktop's top.
TEST_F(ScreenSamplerTest, APrimaryAwayFromTheOriginSamplesUnderTheCursor) {
    world.windowSystem.windows->desktopImage = codedDesktop(3200, 1280);
    world.windowSystem.screens->setScreens(
        {platform::Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1.0},
         platform::Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1.0}});
    ScreenColorSampler s(samplerServices());
    world.windowSystem.pointer->position = QPointF(1290, 210);
    startSampler(s);
    ASSERT_NE(s.overlay(), nullptr);
    EXPECT_EQ(s.overlay()->geometry(), QRect(0, 0, 3200, 1280));
    EXPECT_EQ(live, QStringList{hexAt(1290, 210)});
    for (const QPoint p : {QPoint(5, 1000), QPoint(3000, 1270), QPoint(1280, 200)}) {
        live.clear();
        s.sample(p);
        EXPECT_EQ(live, QStringList{hexAt(p.x(), p.y())}) << p.x() << ',' << p.y();
        EXPECT_LE((s.loupe()->geometry().center() - p).manhattanLength(), 2);
    }
    s.cancel();
}

TEST_F(ScreenSamplerTest, AClickBeforeAnySampleIsACancel) {
    world.windowSystem.windows->desktopImage = QImage();
    ScreenColorSampler s(samplerServices());
    startSampler(s);
    EXPECT_TRUE(live.isEmpty());
    ASSERT_NE(s.overlay(), nullptr);
    QTest::mouseClick(s.overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(done, QStringList{"none"});
}

namespace {

class ColorModePickTest : public ScreenSamplerTest {
protected:
    void SetUp() override {
        ScreenSamplerTest::SetUp();
        registerColorModes(modes, {platform::services().find<platform::Pasteboard>(),
                                   platform::services().find<platform::WindowServer>(),
                                   platform::services().find<platform::GlobalPointer>()});
        world.defaults->set("calcLastMode", 10);
        controller = calculatorWindows().openNew();
        scheduler().runPending();
        mode = &ColorMode::of(*controller);
        mode->colorBookPopup->setCurrentIndex(0);
    }
    void TearDown() override {
        for (Controller* c : std::vector(calculatorWindows().controllers()))
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ScreenSamplerTest::TearDown();
    }
    void pick() {
        controller->window()->findChild<QPushButton*>("colorPickScreen")->click();
        scheduler().runPending();
        ASSERT_NE(mode->screenSampler, nullptr);
        ASSERT_NE(mode->screenSampler->overlay(), nullptr);
    }
    SamplerView* overlay() { return mode->screenSampler->overlay(); }
    Controller* controller = nullptr;
    ColorMode* mode = nullptr;
};

} // namespace

TEST_F(ColorModePickTest, MovingFollowsTheMouseAndAClickRemembers) {
    world.windowSystem.pointer->position = QPointF(100, 50);
    pick();
    EXPECT_EQ(mode->colorHexField->text(), hexAt(100, 50));
    QTest::mouseMove(overlay(), QPoint(640, 480));
    EXPECT_EQ(mode->colorHexField->text(), hexAt(640, 480));
    EXPECT_EQ(mode->colorRVal->text(), QString::number(640 % 256));
    EXPECT_EQ(mode->screenSampler->loupe()->hex, mode->colorHexField->text());
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(1000, 20));
    EXPECT_EQ(mode->screenSampler, nullptr);
    EXPECT_EQ(hexString(mode->currentColor), hexAt(1000, 20));
    EXPECT_EQ(ColorMemory::load(*world.defaults), QStringList{hexAt(1000, 20)});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ColorModePickTest, EscapeRestoresTheStartingColour) {
    pick();
    QTest::mouseMove(overlay(), QPoint(300, 300));
    EXPECT_NE(hexString(mode->currentColor), "#3385E6");
    QPointer<SamplerView> view = overlay();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(hexString(mode->currentColor), "#3385E6");
    EXPECT_EQ(mode->colorHexField->text(), "#3385E6");
    EXPECT_TRUE(ColorMemory::load(*world.defaults).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view, nullptr) << "the overlay is gone";
}

TEST_F(ColorModePickTest, ClosingTheWindowEndsThePickWithoutRemembering) {
    pick();
    QPointer<SamplerView> view = overlay();
    QTest::mouseMove(view, QPoint(300, 300));
    controller->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ColorMemory::load(*world.defaults).isEmpty());
}
