// Window management's provider reaches its features.
#include "windows/WindowsProvider.h"
#include "InstalledWindowsServices.h"
#include "support/SimFixture.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"

namespace tovrika::test {
namespace {

class WindowsProviderTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        provider = std::make_unique<WindowsProvider>(settings, installedWindowsServices());
    }
    void TearDown() override {
        provider.reset();
        SimFixture::TearDown();
    }
    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<WindowsProvider> provider;
};

TEST_F(WindowsProviderTest, EntriesReachTheirFeatures) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        on ? provider->startComposerPanel() : provider->stopComposerPanel();
        EXPECT_EQ(provider->composerPanel().isRunning(), on);
        on ? provider->startWindowPositions() : provider->stopWindowPositions();
        EXPECT_EQ(provider->windowPositions().isRunning(), on);
        provider->setIsolatedAppsMode(on);
        EXPECT_EQ(provider->isolatedAppsMode().isEnabled(), on);
    }
    platform::RunningApplication app;
    app.pid = 500;
    app.bundleIdentifier = "com.example.a";
    app.active = true;
    world.workspace->launch(app);
    const auto w = world.windowSystem.windows->open(500, "A", "A", {10, 10, 300, 300});
    provider->snapFocusedWindow(SnapPosition::right);
    EXPECT_EQ(world.windowSystem.windows->find(w)->element.frame, QRectF(960, 0, 960, 1040));
    provider->setWindowFrame(w, {0, 780, 100, 100});
    EXPECT_EQ(provider->windowFrame(w), QRectF(0, 780, 100, 100));
    EXPECT_EQ(provider->setWindowFrameGently(w, {0, 0, 100, 100}), std::make_pair(0, 0));
}

// The bar is handed over after the provider is made; from then on snapping keeps clear of its strip.
TEST_F(WindowsProviderTest, SnappingKeepsClearOfTheBarItIsHanded) {
    platform::RunningApplication app;
    app.pid = 500;
    app.bundleIdentifier = "com.example.a";
    app.active = true;
    world.workspace->launch(app);
    const auto w = world.windowSystem.windows->open(500, "A", "A", {10, 10, 300, 300});
    provider->snapFocusedWindow(SnapPosition::maximize);
    EXPECT_EQ(world.windowSystem.windows->find(w)->element.frame, QRectF(0, 0, 1920, 1040)) << "no bar yet";
    RecordingTaskbarControl bar;
    bar.usable = QRectF(0, 0, 1920, 996); // a 44-point bar above the reserved strip
    provider->setTaskbar(bar);
    provider->snapFocusedWindow(SnapPosition::maximize);
    EXPECT_EQ(world.windowSystem.windows->find(w)->element.frame, QRectF(0, 0, 1920, 996));
}

} // namespace
} // namespace tovrika::test
