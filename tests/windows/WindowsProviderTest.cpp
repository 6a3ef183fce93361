// Window management's provider reaches its features.
#include "windows/WindowsProvider.h"
#include "support/SimFixture.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"

namespace tovrika::test {
namespace {

class WindowsProviderTest : public SimFixture {
protected:
    WindowsProvider provider;
};

TEST_F(WindowsProviderTest, EntriesReachTheirFeatures) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        on ? provider.startComposerPanel() : provider.stopComposerPanel();
        EXPECT_EQ(ComposerPanel::shared().isRunning(), on);
        on ? provider.startWindowPositions() : provider.stopWindowPositions();
        EXPECT_EQ(WindowPositionManager::shared().isRunning(), on);
        provider.setIsolatedAppsMode(on);
        EXPECT_EQ(IsolatedAppsMode::shared().isEnabled(), on);
    }
    for (SnapPosition p : {SnapPosition::bottomRight, SnapPosition::leftHalf, SnapPosition::center}) {
        provider.snapFocusedWindow(p);
        EXPECT_EQ(WindowSnapper::lastRequested(), p);
    }
}

} // namespace
} // namespace tovrika::test
