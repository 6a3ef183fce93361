// The tray-backed status bar: without a tray host the suite says so, once.
#include "platform/linux/TrayStatusBar.h"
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

} // namespace
