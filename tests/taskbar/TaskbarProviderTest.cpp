// The taskbar's provider reaches the bar and answers for the start menu and the geometry.
#include "taskbar/TaskbarProvider.h"
#include "RecordingTaskbarView.h"
#include "app/Settings.h"
#include "support/RunningApp.h"
#include "support/SimFixture.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarPanel.h"
#include "windows/ShowDesktop.h"

namespace tovrika::test {
namespace {

class TaskbarProviderTest : public SimFixture {
protected:
    TaskbarParts parts() {
        TaskbarParts p;
        p.view = [this](TaskbarComponents&) { return std::make_unique<RecordingTaskbarView>(view); };
        p.showDesktop = showDesktop;
        return p;
    }
    RecordingTaskbarView::Log view;
    Settings settings{*world.defaults, *world.notifications};
    std::shared_ptr<ShowDesktop> showDesktop = std::make_shared<ShowDesktop>(
        *world.workspace, *world.application, *world.scheduler, *world.processes);
    void SetUp() override {
        SimFixture::SetUp();
        provider = std::make_unique<TaskbarProvider>(settings, installedTaskbarServices(), parts());
    }
    void TearDown() override {
        provider.reset();
        SimFixture::TearDown();
    }
    std::unique_ptr<TaskbarProvider> provider;
};

TEST_F(TaskbarProviderTest, EntriesReachTheBar) {
    provider->startTaskbar();
    EXPECT_TRUE(provider->panel().isRunning());
    EXPECT_TRUE(provider->dockAdjusted());
    provider->teardownTaskbar(true);
    EXPECT_FALSE(provider->panel().isRunning());
    EXPECT_FALSE(provider->dockAdjusted());

    world.workspace->launch(runningApp(501, "org.example.Editor"));
    provider->toggleShowDesktop();
    EXPECT_TRUE(showDesktop->isShowing());
    provider->toggleShowDesktop();
    EXPECT_FALSE(showDesktop->isShowing());

    world.distributed->posted.clear();
    provider->postVpnTrayQuery();
    ASSERT_EQ(world.distributed->posted.size(), 1);
    EXPECT_EQ(world.distributed->posted[0].name, "zar.izividoredazazi.tray.query");
}

// With the taskbar on, the first screen (the bar's) gives up its strip; other screens keep theirs.
// The edge is reported only while the bar is shown.
TEST_F(TaskbarProviderTest, TheBarTakesItsStripFromTheFirstScreenOnly) {
    const QRectF first(0, 0, 1920, 1080), other(1920, 56, 1280, 1024);
    const QRectF firstVisible(0, 25, 1920, 1055), otherVisible(1920, 80, 1280, 1000);
    EXPECT_EQ(provider->usableFrame(first, firstVisible), firstVisible);
    EXPECT_EQ(provider->barTopEdge(first), std::nullopt);
    EXPECT_FALSE(provider->showAllApps());
    settings.set(true, Settings::Key::taskbarEnabled);
    provider->startTaskbar();
    EXPECT_EQ(provider->barTopEdge(first), std::optional<double>(1040));
    EXPECT_EQ(provider->usableFrame(first, firstVisible), QRectF(0, 25, 1920, 1015));
    EXPECT_EQ(provider->barTopEdge(other), std::nullopt);
    EXPECT_EQ(provider->usableFrame(other, otherVisible), otherVisible);
    // A visible frame that already stops at the strip (the window manager honours it) stays.
    EXPECT_EQ(provider->usableFrame(first, QRectF(0, 0, 1920, 1040)), QRectF(0, 0, 1920, 1040));
    provider->teardownTaskbar(false);
    EXPECT_EQ(provider->barTopEdge(first), std::nullopt) << "no bar shown";
    settings.set(false, Settings::Key::taskbarEnabled);
    EXPECT_EQ(provider->usableFrame(first, firstVisible), firstVisible);
}

} // namespace
} // namespace tovrika::test
