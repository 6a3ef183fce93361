// Snap rectangles and the focused-window snap on the simulated desktop.
#include "windows/WindowSnapper.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

using P = SnapPosition;

class WindowSnapperTest : public WindowsFixture {
protected:
    WindowSnapper snapper{sim.accessibility, sim.workspace, sim.screens};
};

// A 1440 x 900 screen whose visible frame leaves 40 free at the bottom.
TEST_F(WindowSnapperTest, RectanglesOfEveryPosition) {
    const QRectF v(0, 0, 1440, 860);
    struct Case {
        P position;
        double gap;
        QRectF expected;
    };
    const Case cases[] = {
        {P::left, 0, {0, 0, 720, 860}},
        {P::right, 0, {720, 0, 720, 860}},
        {P::top, 0, {0, 0, 1440, 430}},
        {P::bottom, 0, {0, 430, 1440, 430}},
        {P::topLeft, 0, {0, 0, 720, 430}},
        {P::topRight, 0, {720, 0, 720, 430}},
        {P::bottomLeft, 0, {0, 430, 720, 430}},
        {P::bottomRight, 0, {720, 430, 720, 430}},
        {P::maximize, 0, v},
        {P::center, 0, v},
        {P::left, 10, {10, 10, 705, 840}},
        {P::right, 10, {725, 10, 705, 840}},
        {P::topRight, 10, {725, 10, 705, 415}},
        {P::bottom, 10, {10, 435, 1420, 415}},
        {P::bottomLeft, 10, {10, 435, 705, 415}},
        {P::maximize, 10, {10, 10, 1420, 840}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.position) << " gap " << c.gap);
        EXPECT_EQ(WindowSnapper::rect(c.position, v, c.gap), c.expected);
    }
}

// The primary screen right of another one and lower down: each window snaps on its own screen.
TEST_F(WindowSnapperTest, SnapsOnScreensAwayFromTheDesktopOrigin) {
    using platform::Screen;
    world.windowSystem.screens->setScreens(
        {Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    launch(500, "com.example.editor");
    workspace().activate(500);
    const auto w = open(500, "Doc", {1400, 300, 600, 600});
    struct Case {
        QRectF from;
        P position;
        QRectF expected;
    };
    const Case cases[] = {
        {{1400, 300, 600, 600}, P::left, {1280, 200, 960, 1040}},
        {{1400, 300, 600, 600}, P::bottomRight, {2240, 720, 960, 520}},
        {{1400, 300, 600, 600}, P::center, {1940, 420, 600, 600}},
        {{100, 100, 300, 300}, P::right, {640, 0, 640, 1024}},
        {{100, 100, 300, 300}, P::topLeft, {0, 0, 640, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        windows().find(w)->element.frame = c.from;
        snapper.snapFocusedWindow(c.position, nullptr);
        EXPECT_EQ(topLeftFrame(w), c.expected);
    }
}

TEST_F(WindowSnapperTest, SnapsTheFocusedWindowOfTheFrontmostApplication) {
    // The sim screen: 1920 x 1080 with a 40-point strip at the bottom; usable (0, 0, 1920, 1040).
    struct Case {
        P position;
        QRectF topLeft; // expected frame in Qt coordinates
    };
    const Case cases[] = {
        {P::left, {0, 0, 960, 1040}},        {P::right, {960, 0, 960, 1040}},
        {P::topLeft, {0, 0, 960, 520}},      {P::topRight, {960, 0, 960, 520}},
        {P::bottomLeft, {0, 520, 960, 520}}, {P::bottomRight, {960, 520, 960, 520}},
        {P::maximize, {0, 0, 1920, 1040}},   {P::center, {660, 220, 600, 600}},
    };
    launch(500, "com.example.editor");
    workspace().activate(500);
    const auto w = open(500, "Doc", {30, 30, 600, 600});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        windows().find(w)->element.frame = {30, 30, 600, 600};
        snapper.snapFocusedWindow(c.position, nullptr);
        EXPECT_EQ(topLeftFrame(w), c.topLeft);
    }
}

TEST_F(WindowSnapperTest, UsableFrameComesFromTheTaskbar) {
    auto bar = std::make_shared<RecordingTaskbarControl>();
    bar->usable = QRectF(0, 0, 1920, 996); // a 44-point bar above the reserved strip
    launch(500, "com.example.editor");
    workspace().activate(500);
    const auto w = open(500, "Doc", {30, 30, 600, 600});
    snapper.snapFocusedWindow(P::maximize, bar.get());
    EXPECT_EQ(topLeftFrame(w), QRectF(0, 0, 1920, 996));
    snapper.snapFocusedWindow(P::bottomRight, bar.get());
    EXPECT_EQ(topLeftFrame(w), QRectF(960, 498, 960, 498));
}

TEST_F(WindowSnapperTest, FocusFallbacksAndFailures) {
    // No focused window of the frontmost application: its first window.
    launch(500, "com.example.editor");
    workspace().activate(500);
    const auto first = open(500, "A", {10, 10, 300, 300});
    open(501, "Other", {50, 50, 300, 300}); // focused, but another process
    snapper.snapFocusedWindow(P::left, nullptr);
    EXPECT_EQ(topLeftFrame(first), QRectF(0, 0, 960, 1040));

    // A window on no screen is snapped on the main screen.
    windows().find(first)->element.frame = {5000, 5000, 300, 300};
    snapper.snapFocusedWindow(P::right, nullptr);
    EXPECT_EQ(topLeftFrame(first), QRectF(960, 0, 960, 1040));

    // A larger-than-usable window keeps its size when centred.
    windows().find(first)->element.frame = {0, 0, 2400, 1400};
    snapper.snapFocusedWindow(P::center, nullptr);
    EXPECT_EQ(topLeftFrame(first), QRectF(-240, -180, 2400, 1400));

    // No windows at all: one log line, nothing moved.
    launch(600, "com.example.empty");
    workspace().activate(600);
    snapper.snapFocusedWindow(P::left, nullptr);
    EXPECT_TRUE(log().contains("Tovrika snap: the application has neither a focused window nor any window"));
    EXPECT_TRUE(log().contains("Tovrika snap: no focused window / screen"));

    // No screens: nothing to snap into.
    workspace().activate(500);
    world.windowSystem.screens->setScreens({});
    EXPECT_FALSE(snapper.focusedWindowAndScreen().has_value());
}

TEST_F(WindowSnapperTest, GentleWriteReportsBothResults) {
    launch(500, "com.example.editor");
    const auto w = open(500, "A", {10, 10, 300, 300});
    EXPECT_EQ(snapper.setWindowFrameGently(w, QRectF(50, 100, 400, 600)), std::make_pair(0, 0));
    EXPECT_EQ(topLeftFrame(w), QRectF(50, 100, 400, 600));
    EXPECT_EQ(snapper.setWindowFrameGently(9999, QRectF(0, 0, 10, 10)),
              std::make_pair(WindowSnapper::failure, WindowSnapper::failure));
    EXPECT_EQ(snapper.setWindowFrameGently(w, QRectF()),
              std::make_pair(WindowSnapper::failure, WindowSnapper::failure));
    EXPECT_EQ(snapper.windowFrame(w), QRectF(50, 100, 400, 600));
    EXPECT_FALSE(snapper.windowFrame(9999).has_value());
}

} // namespace
} // namespace tovrika::test
