// The screen-video toolbar on the simulated desktop: its buttons answer their choice, and the
// window choice records the window under the click.
#include "capture/view/CaptureViews.h"
#include "support/SimFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace tovrika::test {
namespace {

using Kind = ScreenVideoCapture::Target::Kind;

class ScreenVideoToolbarTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.windowSystem.install();
        editor = world.windowSystem.windows->open(700, "Editor", "Draft", QRectF(200, 150, 300, 200));
        toolbar.pick([this](std::optional<ScreenVideoCapture::Target> t) { result = t; });
    }
    // Turns the Qt event loop until the condition holds (choices arrive queued).
    static bool until(const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    void press(const char* button) {
        ASSERT_TRUE(toolbar.toolbar());
        auto* b = toolbar.toolbar()->findChild<QPushButton*>(button);
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    ScreenVideoToolbar toolbar{*world.processes, world.windowSystem.windows.get()};
    std::optional<std::optional<ScreenVideoCapture::Target>> result;
    platform::WindowNumber editor = 0;
};

TEST_F(ScreenVideoToolbarTest, TheScreenButtonAnswersTheScreenAndEscapeCancels) {
    press("screen");
    ASSERT_TRUE(until([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->kind, Kind::screen);
    EXPECT_TRUE(until([&] { return !toolbar.toolbar(); }));

    result.reset();
    toolbar.pick([this](std::optional<ScreenVideoCapture::Target> t) { result = t; });
    ASSERT_TRUE(toolbar.toolbar());
    QTest::keyClick(toolbar.toolbar(), Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

TEST_F(ScreenVideoToolbarTest, TheWindowChoiceRecordsTheWindowUnderTheClick) {
    press("window");
    ASSERT_TRUE(until([&] { return toolbar.windowOverlay() != nullptr; }));
    QWidget* overlay = toolbar.windowOverlay();
    EXPECT_FALSE(result.has_value());
    // Off every window a click picks nothing and the overlay stays.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(50, 50));
    QApplication::processEvents();
    EXPECT_FALSE(result.has_value());
    QTest::mouseMove(overlay, QPoint(350, 250));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(350, 250));
    ASSERT_TRUE(until([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->kind, Kind::window);
    EXPECT_EQ((*result)->window, editor);
}

TEST_F(ScreenVideoToolbarTest, EscapeOnTheWindowPickerCancels) {
    press("window");
    ASSERT_TRUE(until([&] { return toolbar.windowOverlay() != nullptr; }));
    QTest::keyClick(toolbar.windowOverlay(), Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

} // namespace
} // namespace tovrika::test
