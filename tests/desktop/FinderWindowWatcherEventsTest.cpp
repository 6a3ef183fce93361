// The file-manager watcher told by the window system when windows open (no periodic look), and
// taking a window's folder from the location the file manager exports before its title.
#include "desktop/FinderWindowWatcher.h"
#include "platform/Paths.h"
#include "platform/sim/SimUiElements.h"
#include "support/SimFixture.h"

#include <QDir>

namespace tovrika::test {
namespace {

class FinderWindowEventsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        root = platform::Paths::home() + "/fm-events";
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + "/Desktop/Photos"));
        ASSERT_TRUE(QDir().mkpath(root + "/Music"));
        platform::services().install<platform::UiElements>(elements);
        platform::RunningApplication fm;
        fm.pid = 60;
        fm.name = "PCManFM-Qt";
        fm.executablePath = "/usr/bin/pcmanfm-qt";
        world.workspace->launch(fm);
        watcher.onFolderOpened = [this](const QString& folder) { reported << folder; };
    }
    platform::sim::SimWindows& windows() { return *world.windowSystem.windows; }
    std::shared_ptr<platform::sim::SimUiElements> elements = std::make_shared<platform::sim::SimUiElements>();
    QString root;
    QStringList reported;
    FinderWindowWatcher watcher{{world.workspace.get(), world.windowSystem.windows.get(),
                                 world.scheduler.get(), world.windowSystem.windows.get(), elements.get()}};
};

TEST_F(FinderWindowEventsTest, NewWindowsAreToldNotPolledAndTheExportedLocationWins) {
    watcher.start();
    ASSERT_EQ(watcher.attachedPid(), 60);
    EXPECT_EQ(windows().listObservers.size(), 1u) << "the watcher does not listen for window-list changes";
    EXPECT_FALSE(log().contains("looking every second"));

    // Titles that show only the folder's name: the location bar tells the folder.
    const auto photos = windows().open(60, "PCManFM-Qt", "Photos", {0, 0, 600, 400});
    elements->locations[photos] = root + "/Desktop/Photos";
    scheduler().advance(0.14);
    EXPECT_TRUE(reported.isEmpty()) << "read before the window settled";
    scheduler().advance(0.01);
    EXPECT_EQ(reported, QStringList({root + "/Desktop/Photos"}));

    // No exported location: the title's path still counts; neither: nothing, logged once.
    windows().open(60, "PCManFM-Qt", root + "/Music", {0, 0, 600, 400});
    windows().open(60, "PCManFM-Qt", "Recent", {0, 0, 600, 400});
    windows().open(60, "PCManFM-Qt", "Trash", {0, 0, 600, 400});
    scheduler().advance(0.15);
    EXPECT_EQ(reported, QStringList({root + "/Desktop/Photos", root + "/Music"}));
    EXPECT_EQ(log().lines().filter("tells no location").size(), 1);

    // An exported location that is no folder is not reported, even under a title with a path.
    const auto gone = windows().open(60, "PCManFM-Qt", root + "/Music", {0, 0, 600, 400});
    elements->locations[gone] = root + "/Removed";
    scheduler().advance(0.15);
    EXPECT_EQ(reported.size(), 2);

    // Nothing runs between window changes.
    EXPECT_EQ(scheduler().pendingTimers(), 0u);
}

TEST_F(FinderWindowEventsTest, AWindowSystemThatTellsNothingIsLookedAtEverySecond) {
    // A window server without list notices.
    class Silent : public platform::WindowServer {
    public:
        explicit Silent(std::shared_ptr<platform::sim::SimWindows> w) : w_(std::move(w)) {}
        QList<platform::WindowInfo> windowList(bool onScreenOnly) const override {
            return w_->windowList(onScreenOnly);
        }
        void windowImage(platform::WindowNumber n, ImageHandler done) override { w_->windowImage(n, done); }
        void screenImage(const QRectF& r, ImageHandler done) override { w_->screenImage(r, done); }

    private:
        std::shared_ptr<platform::sim::SimWindows> w_;
    };
    auto silent = std::make_shared<Silent>(world.windowSystem.windows);
    platform::services().install<platform::WindowServer>(silent);
    FinderWindowWatcher watcher{{world.workspace.get(), world.windowSystem.windows.get(),
                                 world.scheduler.get(), silent.get(), elements.get()}};
    watcher.onFolderOpened = this->watcher.onFolderOpened;
    watcher.start();
    EXPECT_TRUE(log().contains("looking every second"));
    const auto w = windows().open(60, "PCManFM-Qt", "Photos", {0, 0, 600, 400});
    elements->locations[w] = root + "/Desktop/Photos";
    scheduler().advance(1.15);
    EXPECT_EQ(reported, QStringList({root + "/Desktop/Photos"}));
}

} // namespace
} // namespace tovrika::test
