// Previews over a window server that announces image changes: nothing is read until a preview asks,
// a shown preview reads again only what changed, at most once a refresh interval.
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/ThumbnailCard.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

using Hover = TaskbarThumbnailsPanel::IconHover;

QImage filled(QColor c) {
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

class PreviewRefreshTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        windows().announceImageChanges = true;
        launch(501, "com.example.mail");
        inbox = open(501, "Inbox", {100, 100, 600, 400});
        draft = open(501, "Draft", {200, 200, 600, 400});
        windows().find(inbox)->image = filled(Qt::red);
        windows().find(draft)->image = filled(Qt::blue);
        launch(502, "com.example.notes");
        notes = open(502, "Notes", {300, 300, 600, 400});
        workspace().activate(502);
    }
    void TearDown() override {
        panel().dismiss(false, false);
        thumbnails().stopCacheWarmer();
        WindowsFixture::TearDown();
    }
    TaskbarThumbnailsPanel& panel() { return previewPanel; }
    TaskbarThumbnails& thumbnails() { return thumbnailStore; }
    void openPanel(qint64 pid) {
        const Hover b{pid, QRectF(100, 1040, 44, 40)};
        panel().mouseMoved(b.rect.center(), b, true);
        scheduler().advance(TaskbarThumbnailsPanel::showDelay);
        ASSERT_TRUE(panel().isOpen());
        scheduler().runPending();
    }
    int reads() const { return world.windowSystem.windows->imagesRead; }
    // The colour a card shows, found by its window's title.
    QColor shown(const QString& title) {
        for (ThumbnailCard* c : panel().cards())
            if (c->title() == title) return c->image().pixelColor(10, 10);
        return {};
    }
    platform::WindowNumber inbox = 0, draft = 0, notes = 0;
    TaskbarThumbnails thumbnailStore{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                     sim.scheduler, sim.processes,    sim.permissions};
    TaskbarThumbnailsPanel previewPanel{settings,         thumbnailStore,  sim.workspace, sim.scheduler,
                                        sim.screens,      sim.permissions, sim.defaults,  sim.accessibility,
                                        sim.windowServer, sim.pointer};
};

TEST_F(PreviewRefreshTest, TheWarmerReadsNothingByItselfAndKeepsNoTimer) {
    thumbnails().startCacheWarmer();
    EXPECT_TRUE(thumbnails().warmerRunning());
    EXPECT_FALSE(thumbnails().warmTimerRunning());
    workspace().activate(501);
    workspace().activate(502);
    scheduler().advance(120);
    EXPECT_EQ(reads(), 0);
    EXPECT_TRUE(windows().watched.isEmpty());
    // Asked for by a feature that hides an application, the images are read after all.
    bool done = false;
    thumbnails().warmWindows(501, [&] { done = true; });
    scheduler().runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(reads(), 2);
    // A second warm of unchanged windows reads nothing, however much later.
    scheduler().advance(600);
    thumbnails().warmWindows(501);
    scheduler().runPending();
    EXPECT_EQ(reads(), 2);
}

TEST_F(PreviewRefreshTest, AnOpenPanelReadsOnlyChangedWindowsAtMostOnceASecond) {
    openPanel(501);
    EXPECT_EQ(reads(), 2);
    ASSERT_EQ(panel().cards().size(), 2);
    EXPECT_EQ(shown("Inbox"), QColor(Qt::red));
    EXPECT_FALSE(panel().refreshPending());

    // Idle windows: no timer and no reads while the panel stays open.
    scheduler().advance(30);
    EXPECT_EQ(reads(), 2);

    // The inbox is drawn into, many times: one read, a refresh interval after the last one.
    windows().find(inbox)->image = filled(Qt::green);
    for (int i = 0; i < 5; ++i)
        windows().imageChanged(inbox);
    EXPECT_TRUE(thumbnails().isStale(inbox));
    EXPECT_FALSE(thumbnails().isStale(draft));
    EXPECT_TRUE(panel().refreshPending());
    scheduler().advance(0); // the panel has been open longer than the interval: at once
    EXPECT_EQ(reads(), 3);
    EXPECT_EQ(shown("Inbox"), QColor(Qt::green));
    EXPECT_FALSE(thumbnails().isStale(inbox));

    // Changes at once after a read wait for the rest of the interval.
    windows().find(inbox)->image = filled(Qt::yellow);
    windows().imageChanged(inbox);
    scheduler().advance(0.5);
    EXPECT_EQ(reads(), 3);
    scheduler().advance(0.5);
    EXPECT_EQ(reads(), 4);
    EXPECT_EQ(shown("Inbox"), QColor(Qt::yellow));

    // Another application's window changing costs nothing here.
    windows().imageChanged(notes);
    scheduler().advance(5);
    EXPECT_EQ(reads(), 4);
}

TEST_F(PreviewRefreshTest, AReopenedPanelShowsCachedImagesAndReadsOnlyWhatChangedMeanwhile) {
    openPanel(501);
    panel().dismiss(false, false);
    EXPECT_EQ(reads(), 2);
    // While closed nothing is read, but the change is remembered.
    windows().find(draft)->image = filled(Qt::green);
    windows().imageChanged(draft);
    scheduler().advance(60);
    EXPECT_EQ(reads(), 2);
    EXPECT_TRUE(thumbnails().isStale(draft));
    openPanel(501);
    EXPECT_EQ(reads(), 3);
    EXPECT_EQ(shown("Draft"), QColor(Qt::green));
    EXPECT_EQ(shown("Inbox"), QColor(Qt::red));
}

TEST_F(PreviewRefreshTest, AChangeWhileAFirstImageIsBeingReadIsReadAgain) {
    // The window repaints between the request and the answer: what arrives is already old.
    windows().find(notes)->image = filled(Qt::red);
    thumbnails().warmWindows(502);
    ASSERT_EQ(reads(), 1);
    windows().find(notes)->image = filled(Qt::green);
    windows().imageChanged(notes);
    scheduler().runPending();
    EXPECT_EQ(thumbnails().thumbnailCache().value(notes).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_TRUE(thumbnails().isStale(notes));
    openPanel(502);
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(shown("Notes"), QColor(Qt::green));
}

TEST_F(PreviewRefreshTest, PrunedImagesStopBeingWatched) {
    openPanel(501);
    panel().dismiss(false, false);
    EXPECT_TRUE(windows().watched.contains(inbox));
    // The inbox closes; once the cache is over its limit, pruning forgets it.
    windows().close(inbox);
    QImage small(10, 10, QImage::Format_RGB32);
    for (int i = 0; i <= TaskbarThumbnails::cacheLimit; ++i)
        thumbnails().remember(small, 10000 + i, {}, {});
    EXPECT_FALSE(thumbnails().thumbnailCache().contains(inbox));
    EXPECT_FALSE(windows().watched.contains(inbox));
    EXPECT_TRUE(windows().watched.contains(draft));
}

} // namespace
} // namespace tovrika::test
