// The taskbar's provider reaches the bar and answers for the start menu and the geometry.
#include "taskbar/TaskbarProvider.h"
#include "support/SimFixture.h"
#include "taskbar/ShowDesktop.h"
#include "taskbar/TaskbarPanel.h"

namespace tovrika::test {
namespace {

class TaskbarProviderTest : public SimFixture {
protected:
    TaskbarProvider provider;
};

TEST_F(TaskbarProviderTest, EntriesReachTheBar) {
    provider.startTaskbar();
    EXPECT_TRUE(TaskbarPanel::shared().isRunning());
    EXPECT_TRUE(provider.dockAdjusted());
    provider.teardownTaskbar(true);
    EXPECT_FALSE(TaskbarPanel::shared().isRunning());
    EXPECT_FALSE(provider.dockAdjusted());

    const bool showing = ShowDesktop::isShowing();
    provider.toggleShowDesktop();
    EXPECT_NE(ShowDesktop::isShowing(), showing);
    provider.toggleShowDesktop();

    provider.postVpnTrayQuery();
    ASSERT_EQ(world.distributed->posted.size(), 1);
    EXPECT_EQ(world.distributed->posted[0].name, "zar.izividoredazazi.tray.query");
}

// The bar's window is not built yet: a running bar still covers no screen and has no start button.
TEST_F(TaskbarProviderTest, WithoutABarWindowScreensKeepTheirFrameAndTheStartMenuStaysShut) {
    const QRectF screen(0, 0, 1440, 900), visible(0, 0, 1440, 875);
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        if (running) provider.startTaskbar();
        EXPECT_EQ(provider.usableFrame(screen, visible), visible);
        EXPECT_EQ(provider.barTopEdge(screen), std::nullopt);
        EXPECT_EQ(provider.trayButtonScreenRect("shortcut:calculator"), std::nullopt);
        EXPECT_FALSE(provider.showAllApps());
    }
}

} // namespace
} // namespace tovrika::test
