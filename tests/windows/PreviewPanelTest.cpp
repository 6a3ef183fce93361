// The hover preview panel's timing, geometry, peek and card actions on the simulated desktop.
#include "support/WindowShape.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/ThumbnailCard.h"
#include "windows/WindowsFixture.h"

#include <QToolButton>

namespace tovrika::test {
namespace {

using Hover = TaskbarThumbnailsPanel::IconHover;

class PreviewPanelTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        launch(501, "com.example.mail");
        mailA = open(501, "Inbox", {100, 100, 600, 400});
        mailB = open(501, "Draft", {200, 200, 600, 400});
        launch(502, "com.example.notes");
        notes = open(502, "Notes", {300, 300, 600, 400});
        launch(503, "com.example.empty");
        workspace().activate(502);
    }
    void TearDown() override {
        panel().dismiss(false, false);
        WindowsFixture::TearDown();
    }
    TaskbarThumbnailsPanel& panel() { return previewPanel; }
    // Buttons along the bottom strip.
    static Hover button(qint64 pid, double x) { return {pid, QRectF(x, 1040, 44, 40)}; }
    void hover(const Hover& b) { panel().mouseMoved(b.rect.center(), b, true); }
    void away() { panel().mouseMoved({1500, 380}, std::nullopt, false); }
    platform::WindowNumber mailA = 0, mailB = 0, notes = 0;
    TaskbarThumbnails thumbnails{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                 sim.scheduler, sim.processes,    sim.permissions};
    TaskbarThumbnailsPanel previewPanel{settings,         thumbnails,      sim.workspace, sim.scheduler,
                                        sim.screens,      sim.permissions, sim.defaults,  sim.accessibility,
                                        sim.windowServer, sim.pointer};
};

TEST_F(PreviewPanelTest, FirstPanelWaitsThenNeighboursOpenAtOnce) {
    hover(button(501, 100));
    scheduler().advance(0.29);
    hover(button(501, 100)); // moving on the same button does not restart the wait
    EXPECT_FALSE(panel().isOpen());
    scheduler().advance(0.02);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_EQ(panel().currentPid(), 501);
    EXPECT_EQ(panel().cards().size(), 2);
    EXPECT_TRUE(cutToRoundedShape(panel().panel()));
    hover(button(502, 150)); // fast: at once
    EXPECT_EQ(panel().currentPid(), 502);
    EXPECT_EQ(panel().cards().size(), 1);
    EXPECT_TRUE(cutToRoundedShape(panel().panel()));

    // Leaving the button and the panel hides after 0.35 s; coming back to the button keeps it.
    panel().mouseMoved({1500, 480}, std::nullopt, true);
    scheduler().advance(0.3);
    hover(button(502, 150));
    scheduler().advance(1);
    EXPECT_TRUE(panel().isOpen());
    panel().mouseMoved({1500, 480}, std::nullopt, true);
    scheduler().advance(0.36);
    EXPECT_FALSE(panel().isOpen());
    // Still over the bar: fast mode stays until the pointer leaves it.
    EXPECT_TRUE(panel().fastMode());
    away();
    EXPECT_FALSE(panel().fastMode());

    // Leaving a button before the wait ends opens nothing.
    hover(button(501, 100));
    scheduler().advance(0.2);
    away();
    scheduler().advance(1);
    EXPECT_FALSE(panel().isOpen());
}

TEST_F(PreviewPanelTest, GapBetweenButtonAndPanel) {
    hover(button(501, 100));
    scheduler().advance(0.3);
    const QRectF f = panel().panelGlobalFrame();
    EXPECT_EQ(f.bottom(), 1032); // 8 above the button's top edge at 1040
    // Upper half of the gap counts as the panel, the lower half starts the hide timer.
    panel().mouseMoved({f.center().x(), 1035}, std::nullopt, true);
    scheduler().advance(1);
    EXPECT_TRUE(panel().isOpen());
    panel().mouseMoved({f.center().x(), 1037}, std::nullopt, true);
    scheduler().advance(0.2);
    panel().mouseMoved({f.center().x(), 980}, std::nullopt, true); // into the panel: hide cancelled
    scheduler().advance(1);
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(PreviewPanelTest, PanelGeometry) {
    const QRectF screen(0, 0, 1920, 1080), shifted(1280, 200, 1920, 1080);
    struct Case {
        int n;
        QRectF button;
        QRectF screen;
        QRectF expected;
    };
    const Case cases[] = {
        {3, {600, 1040, 44, 40}, screen, {622 - 317, 866, 634, 166}},       // centred on the button
        {1, {1900, 1040, 44, 40}, screen, {1920 - 8 - 218, 866, 218, 166}}, // right end: 8 inside
        {10, {900, 1040, 44, 40}, screen, {8, 866, 2090, 166}}, // wider than the screen: left margin wins
        // A screen away from the desktop's origin.
        {1, {1290, 1240, 44, 40}, shifted, {1288, 1240 - 8 - 166, 218, 166}},
        {2, {2500, 1240, 44, 40}, shifted, {2522 - 213, 1066, 426, 166}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(TaskbarThumbnailsPanel::panelFrame(c.n, c.button, c.screen), c.expected);
    }
}

TEST_F(PreviewPanelTest, EmptyApplicationsOpenNothingAndAreNotRetriedForASecond) {
    hover(button(501, 100));
    scheduler().advance(0.3);
    hover(button(503, 200));
    EXPECT_FALSE(panel().isOpen());
    hover(button(501, 100));
    EXPECT_TRUE(panel().isOpen());
}

TEST_F(PreviewPanelTest, PeekAndRestoreOnlyByTheDelayedHide) {
    hover(button(501, 100));
    scheduler().advance(0.3);
    ASSERT_EQ(panel().cards().size(), 2);
    // Card 1 is "Inbox" (window order: Draft in front, then Inbox).
    panel().peek(1);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 501);
    EXPECT_EQ(windows().table.first().element.number, mailA);
    // The delayed hide restores the application in front before.
    panel().mouseMoved({1500, 480}, std::nullopt, true);
    scheduler().advance(0.4);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 502);
    EXPECT_EQ(windows().table.first().element.number, notes);

    // A click elsewhere leaves the peeked window in front.
    hover(button(501, 100));
    panel().peek(1);
    panel().dismiss(false, false);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 501);

    // A minimised window's card does not peek.
    workspace().activate(502);
    windows().setMinimized(mailA, true);
    hover(button(501, 100));
    int inbox = -1;
    for (int i = 0; i < panel().cards().size(); ++i)
        if (panel().cards()[i]->title() == "Inbox") inbox = i;
    ASSERT_GE(inbox, 0);
    panel().peek(inbox);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 502);
}

TEST_F(PreviewPanelTest, CommitRestoresMinimizedHiddenWindows) {
    windows().setMinimized(mailA, true);
    workspace().hide(501);
    hover(button(501, 100));
    scheduler().advance(0.3);
    panel().commit(1);
    EXPECT_FALSE(panel().isOpen());
    EXPECT_FALSE(windows().find(mailA)->element.minimized);
    EXPECT_FALSE(workspace().find(501)->hidden);
    EXPECT_EQ(workspace().frontmostApplication()->pid, 501);
    EXPECT_EQ(windows().table.first().element.number, mailA);
}

TEST_F(PreviewPanelTest, ClosingFromCards) {
    hover(button(502, 150));
    scheduler().advance(0.3);
    panel().closeWindow(0); // the only window
    scheduler().advance(0.29);
    EXPECT_TRUE(workspace().find(502));
    scheduler().advance(0.02);
    EXPECT_FALSE(workspace().find(502));
    EXPECT_FALSE(panel().isOpen());

    // One of two: the panel is rebuilt in place with the other.
    hover(button(501, 100));
    const QRectF before = panel().panelGlobalFrame();
    panel().closeWindow(0);
    scheduler().advance(0.31);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_EQ(panel().cards().size(), 1);
    EXPECT_EQ(panel().panelGlobalFrame().center().x(), before.center().x());
    EXPECT_EQ(panel().panelGlobalFrame().bottom(), before.bottom());
}

TEST_F(PreviewPanelTest, ListingOnlyCardsOfferNoCloseButton) {
    // Windows known only from the window-server listing: closing one would mean quitting the app.
    for (auto n : {mailA, mailB})
        windows().find(n)->element.standard = false;
    thumbnails.warmWindows(501);
    scheduler().runPending();
    hover(button(501, 100));
    scheduler().advance(0.3);
    ASSERT_FALSE(panel().cards().isEmpty());
    for (ThumbnailCard* card : panel().cards())
        EXPECT_TRUE(card->closeButton()->isHidden());
    panel().closeWindow(0);
    scheduler().advance(1);
    EXPECT_TRUE(workspace().find(501));
}

TEST_F(PreviewPanelTest, SettingOffAndMenusSilenceTheHover) {
    panel().suppressedForMenu = true;
    hover(button(501, 100));
    scheduler().advance(1);
    EXPECT_FALSE(panel().isOpen());
    panel().suppressedForMenu = false;
    hover(button(501, 100));
    scheduler().advance(0.3);
    ASSERT_TRUE(panel().isOpen());
    setFlag(Settings::Key::taskbarThumbnailsEnabled, false);
    hover(button(501, 100));
    EXPECT_FALSE(panel().isOpen());
    EXPECT_FALSE(panel().fastMode());
    hover(button(501, 100));
    scheduler().advance(1);
    EXPECT_FALSE(panel().isOpen());
}

TEST_F(PreviewPanelTest, CardsShowCachedImagesAtOnceAndRefreshEverySecond) {
    QImage red(600, 400, QImage::Format_RGB32);
    red.fill(Qt::red);
    windows().find(mailA)->image = red;
    QImage cached(380, 253, QImage::Format_RGB32);
    cached.fill(Qt::blue);
    thumbnails.remember(cached, mailA, "com.example.mail", "Inbox");
    hover(button(502, 150));
    scheduler().advance(0.3);
    hover(button(501, 100)); // fast mode: built at once, before any capture comes back
    ASSERT_EQ(panel().cards().size(), 2);
    ThumbnailCard* inbox = panel().cards()[1];
    EXPECT_EQ(inbox->image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(panel().cards()[0]->placeholder() || !panel().cards()[0]->image().isNull());
    scheduler().runPending(); // the capture made at opening
    EXPECT_EQ(inbox->image().pixelColor(0, 0), QColor(Qt::red));
    // Without permission the refresh only logs.
    world.permissions->screenCapture = false;
    scheduler().advance(1);
    EXPECT_TRUE(log().contains("thumbs: capture skipped — no ScreenCapture grant"));
}

} // namespace
} // namespace tovrika::test
