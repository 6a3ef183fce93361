// The tray-backed status bar: without a tray host the suite says so, once.
#include "platform/linux/TrayStatusBar.h"
#include "platform/StatusClickRouter.h"
#include "platform/sim/SimStatusBar.h"
#include "support/SimFixture.h"

using namespace tovrika;
using platform::linux_backend::TrayStatusBar;

namespace {

class TrayStatusBarTest : public test::SimFixture {
protected:
    int missingTrayLines() const {
        int n = 0;
        for (const QString& line : world.log->lines())
            n += line.contains("no system tray host") ? 1 : 0;
        return n;
    }
};

TEST_F(TrayStatusBarTest, MissingTrayHostIsLoggedOnceAndItemsHaveNoButton) {
    TrayStatusBar bar([] { return false; });
    const auto first = bar.addItem();
    const auto second = bar.addItem();
    EXPECT_FALSE(first->hasButton());
    EXPECT_FALSE(second->hasButton());
    EXPECT_EQ(missingTrayLines(), 1);
    EXPECT_TRUE(log().contains("the status item is not shown"));
}

TEST_F(TrayStatusBarTest, TrayHostPresentLogsNothing) {
    TrayStatusBar bar([] { return true; });
    const auto item = bar.addItem();
    EXPECT_TRUE(item->hasButton());
    EXPECT_EQ(missingTrayLines(), 0);
}

// Qt's own check, on the offscreen platform the tests run on, which has no tray.
TEST_F(TrayStatusBarTest, QtFindsNoTrayOffscreen) {
    TrayStatusBar bar;
    EXPECT_FALSE(bar.addItem()->hasButton());
    EXPECT_EQ(missingTrayLines(), 1);
}

// A single left click waits out the double-click interval of the router's status bar, on the
// router's scheduler; a router that goes away takes its waiting menu with it, and one without a
// status bar waits for nothing.
TEST(StatusClickRouterTest, ASingleClickWaitsForItsStatusBarsInterval) {
    platform::sim::VirtualScheduler scheduler;
    platform::sim::SimStatusBar bar;
    bar.interval = 0.3;
    int menus = 0, doubles = 0;
    auto menu = [&] { ++menus; };
    auto settings = [&] { ++doubles; };
    {
        platform::StatusClickRouter router(scheduler, &bar);
        router.click(platform::MouseButton::left, 1, menu, settings);
        scheduler.advance(0.29);
        EXPECT_EQ(menus, 0);
        scheduler.advance(0.02);
        EXPECT_EQ(menus, 1);
        router.click(platform::MouseButton::left, 1, menu, settings);
        router.click(platform::MouseButton::left, 2, menu, settings);
        scheduler.advance(1);
        EXPECT_EQ(menus, 1) << "a double click drops the waiting menu";
        EXPECT_EQ(doubles, 1);
        router.click(platform::MouseButton::left, 1, menu, settings);
        EXPECT_EQ(scheduler.pendingTimers(), 1u);
    }
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    platform::StatusClickRouter bare(scheduler, nullptr);
    bare.click(platform::MouseButton::left, 1, menu, settings);
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(bare.pending());
}

} // namespace
