// The previews' window list, image caches and warmer on the simulated desktop.
#include "windows/TaskbarThumbnails.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

using Entry = TaskbarThumbnails::WindowEntry;

class TaskbarThumbnailsTest : public WindowsFixture {
protected:
    void TearDown() override {
        thumbnails().stopCacheWarmer();
        WindowsFixture::TearDown();
    }
    TaskbarThumbnails& thumbnails() { return thumbnailStore; }
    platform::WindowNumber openPainted(qint64 pid, const QString& title, const QRectF& frame) {
        const auto n = open(pid, title, frame);
        QImage image(frame.size().toSize(), QImage::Format_RGB32);
        image.fill(QColor::fromHsv(int(n % 360), 200, 200));
        windows().find(n)->image = image;
        return n;
    }
    TaskbarThumbnails thumbnailStore{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                     sim.scheduler, sim.processes,    sim.permissions};
};

TEST_F(TaskbarThumbnailsTest, StandardWindowsInListOrderWithMinimizedOnes) {
    launch(500, "com.example.editor");
    const auto a = open(500, "A", {0, 0, 400, 300});
    const auto b = open(500, "B", {0, 0, 400, 300});
    const auto panel = open(500, "Palette", {0, 0, 100, 100});
    windows().find(panel)->element.standard = false;
    windows().setMinimized(a, true);
    const QList<Entry> expected = {{true, b, "B", false}, {true, a, "A", true}};
    EXPECT_EQ(thumbnails().windowEntries(500), expected);
}

TEST_F(TaskbarThumbnailsTest, FallsBackToTheLastListing) {
    launch(500, "com.example.untitled");
    // Only non-standard windows: the list comes from the last window-server listing.
    const auto big = openPainted(500, "", {0, 0, 800, 600});
    const auto small = openPainted(500, "", {0, 0, 300, 200});
    for (auto n : {big, small})
        windows().find(n)->element.standard = false;
    EXPECT_TRUE(thumbnails().windowEntries(500).isEmpty()); // never listed yet
    thumbnails().warmWindows(500);
    scheduler().runPending();
    // Every listed window lacks a title: the largest stands for them.
    EXPECT_EQ(thumbnails().windowEntries(500), (QList<Entry>{{false, big, "", false}}));
    windows().find(small)->element.title = "Named";
    thumbnails().warmWindows(500);
    scheduler().runPending();
    EXPECT_EQ(thumbnails().windowEntries(500), (QList<Entry>{{false, small, "Named", false}}));
}

TEST_F(TaskbarThumbnailsTest, ThumbnailSizes) {
    struct Case {
        QSizeF frame;
        QSize expected;
    };
    const Case cases[] = {{{1000, 500}, {380, 190}},
                          {{200, 150}, {200, 150}},
                          {{380, 1000}, {85, 224}},
                          {{1, 500}, {0, 0}},
                          {{500, 0.5}, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height());
        QImage source(QSize(std::max(1, int(c.frame.width())), std::max(1, int(c.frame.height()))),
                      QImage::Format_RGB32);
        source.fill(Qt::red);
        EXPECT_EQ(TaskbarThumbnails::thumbnailFor(source, c.frame).size(), c.expected);
    }
}

TEST_F(TaskbarThumbnailsTest, WarmCapturesQualifyingWindowsOnce) {
    launch(500, "com.example.editor");
    launch(501, "com.example.other");
    const auto big = openPainted(500, "Big", {0, 0, 1000, 500});
    const auto tiny = openPainted(500, "Tiny", {0, 0, 199, 400});
    const auto floating = openPainted(500, "Float", {0, 0, 400, 400});
    windows().find(floating)->layer = 3;
    const auto other = openPainted(501, "Other", {0, 0, 400, 400});
    bool done = false;
    thumbnails().warmWindows(500, [&] { done = true; });
    EXPECT_FALSE(done);
    scheduler().runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(thumbnails().thumbnailCache().value(big).size(), QSize(380, 190));
    for (auto n : {tiny, floating, other})
        EXPECT_FALSE(thumbnails().thumbnailCache().contains(n)) << n;
    EXPECT_EQ(thumbnails().lastKnownFrame("com.example.editor", "Big")->size(), QSize(380, 190));

    // Unchanged and captured 29 s ago: skipped; 31 s ago: captured again.
    windows().find(big)->image.fill(Qt::blue);
    scheduler().advance(29);
    thumbnails().warmWindows(500);
    scheduler().runPending();
    EXPECT_NE(thumbnails().thumbnailCache().value(big).pixelColor(5, 5), QColor(Qt::blue));
    scheduler().advance(2);
    thumbnails().warmWindows(500);
    scheduler().runPending();
    EXPECT_EQ(thumbnails().thumbnailCache().value(big).pixelColor(5, 5), QColor(Qt::blue));

    // A minimised window keeps its cached image.
    windows().setMinimized(big, true);
    windows().find(big)->image.fill(Qt::green);
    scheduler().advance(60);
    thumbnails().warmWindows(500);
    scheduler().runPending();
    EXPECT_EQ(thumbnails().thumbnailCache().value(big).pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(TaskbarThumbnailsTest, WithoutPermissionTheCompletionRunsBeforeReturning) {
    world.permissions->screenCapture = false;
    launch(500, "com.example.editor");
    openPainted(500, "Big", {0, 0, 1000, 500});
    bool one = false, all = false;
    thumbnails().warmWindows(500, [&] { one = true; });
    thumbnails().warmAllVisibleWindows([&] { all = true; });
    EXPECT_TRUE(one);
    EXPECT_TRUE(all);
    EXPECT_TRUE(thumbnails().thumbnailCache().isEmpty());
    // The warmer asks once per process.
    thumbnails().startCacheWarmer();
    thumbnails().stopCacheWarmer();
    thumbnails().startCacheWarmer();
    EXPECT_EQ(world.permissions->screenCaptureRequests, 1);
}

TEST_F(TaskbarThumbnailsTest, RememberedTitlesAreBoundedAndMatchedExactly) {
    QImage image(10, 10, QImage::Format_RGB32);
    for (int i = 0; i < 9; ++i) {
        image.fill(QColor(i * 20, 0, 0));
        thumbnails().remember(image, 1000 + i, "com.example.app", QString("T%1").arg(i));
    }
    EXPECT_EQ(thumbnails().titlesRemembered("com.example.app"), 8);
    EXPECT_FALSE(thumbnails().lastKnownFrame("com.example.app", "T0").has_value()); // the oldest went
    EXPECT_EQ(thumbnails().lastKnownFrame("com.example.app", "T8")->pixelColor(0, 0), QColor(160, 0, 0));
    // One remembered title answers only for that title: another window's card gets no wrong picture.
    thumbnails().remember(image, 2000, "com.example.single", "Inbox");
    EXPECT_TRUE(thumbnails().lastKnownFrame("com.example.single", "Inbox").has_value());
    EXPECT_FALSE(thumbnails().lastKnownFrame("com.example.single", "Compose").has_value());
    EXPECT_FALSE(thumbnails().lastKnownFrame("", "Inbox").has_value());
    // No bundle identifier: only the window cache.
    thumbnails().remember(image, 3000, "", "x");
    EXPECT_TRUE(thumbnails().thumbnailCache().contains(3000));
}

TEST_F(TaskbarThumbnailsTest, CacheDropsGoneWindowsPastItsLimit) {
    launch(500, "com.example.editor");
    const auto alive = openPainted(500, "Alive", {0, 0, 400, 300});
    QImage image(10, 10, QImage::Format_RGB32);
    thumbnails().remember(image, alive, "com.example.editor", "Alive");
    for (int i = 0; i < TaskbarThumbnails::cacheLimit; ++i)
        thumbnails().remember(image, 50000 + i, "", "");
    // The 129th entry pruned every window that no longer exists.
    EXPECT_LE(thumbnails().thumbnailCache().size(), 2);
    EXPECT_TRUE(thumbnails().thumbnailCache().contains(alive));
    // Listings of applications that quit go too.
    thumbnails().warmWindows(500);
    scheduler().runPending();
    EXPECT_TRUE(thumbnails().listedWindows().contains(500));
    workspace().terminate(500);
    thumbnails().pruneCaches();
    EXPECT_FALSE(thumbnails().listedWindows().contains(500));
}

TEST_F(TaskbarThumbnailsTest, WarmerFollowsActivationAndTheClock) {
    launch(500, "com.example.editor");
    launch(501, "com.example.other");
    const auto a = openPainted(500, "A", {0, 0, 400, 300});
    const auto b = openPainted(501, "B", {0, 0, 400, 300});
    thumbnails().startCacheWarmer();
    scheduler().runPending();
    EXPECT_TRUE(thumbnails().thumbnailCache().contains(a)); // the first all-windows warm
    EXPECT_TRUE(thumbnails().thumbnailCache().contains(b));

    // An application going to the background is refreshed at once.
    windows().find(a)->image.fill(Qt::yellow);
    scheduler().advance(31);
    workspace().activate(500);
    workspace().activate(501); // 500 deactivates
    scheduler().runPending();
    EXPECT_EQ(thumbnails().thumbnailCache().value(a).pixelColor(1, 1), QColor(Qt::yellow));

    // While the screens sleep the timer's firings do nothing.
    scheduler().advance(2); // the activation's delayed warm of the frontmost application
    windows().find(b)->image.fill(Qt::cyan);
    workspace().post(platform::Workspace::Event::willSleep, {});
    scheduler().advance(61);
    EXPECT_NE(thumbnails().thumbnailCache().value(b).pixelColor(1, 1), QColor(Qt::cyan));
    workspace().post(platform::Workspace::Event::didWake, {});
    scheduler().advance(15); // the frontmost application (501) is warmed at each firing
    EXPECT_EQ(thumbnails().thumbnailCache().value(b).pixelColor(1, 1), QColor(Qt::cyan));

    thumbnails().stopCacheWarmer();
    EXPECT_FALSE(thumbnails().warmerRunning());
    windows().find(b)->image.fill(Qt::magenta);
    scheduler().advance(120);
    EXPECT_NE(thumbnails().thumbnailCache().value(b).pixelColor(1, 1), QColor(Qt::magenta));
}

} // namespace
} // namespace tovrika::test
