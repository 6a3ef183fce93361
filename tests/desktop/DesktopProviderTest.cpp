// The desktop provider reaches its features and hands the shell's callbacks to the monitors.
#include "desktop/DesktopProvider.h"
#include "app/Settings.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "platform/sim/SimPowerManagement.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class DesktopProviderTest : public SimFixture {
protected:
    // Made in the test's world: it keeps that world's settings.
    void SetUp() override {
        SimFixture::SetUp();
        provider = std::make_unique<DesktopProvider>(settings, nullptr, nullptr);
    }
    void TearDown() override {
        provider.reset();
        SimFixture::TearDown();
    }
    Settings settings{*world.defaults};
    std::unique_ptr<DesktopProvider> provider;
};

TEST_F(DesktopProviderTest, EntriesReachTheirFeatures) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        on ? provider->startFolderPeek() : provider->stopFolderPeek();
        EXPECT_EQ(provider->folderPeek().isRunning(), on);
        on ? provider->startDesktopFolderIcons() : provider->stopDesktopFolderIcons();
        EXPECT_EQ(provider->desktopFolderIcons().isRunning(), on);
    }
}

TEST_F(DesktopProviderTest, MonitorsCallTheCallbacksTheyWereStartedWith) {
    QStringList folders;
    int lidCloses = 0;
    provider->startFinderWatcher([&](const QString& folder) { folders << folder; });
    auto power = std::make_shared<platform::sim::SimPowerManagement>();
    platform::services().install<platform::PowerManagement>(power);
    provider->startLidMonitor([&] { ++lidCloses; });
    EXPECT_TRUE(provider->finderWatcher().isRunning());
    EXPECT_TRUE(provider->lidMonitor().isRunning());
    provider->finderWatcher().onFolderOpened("/home/u/Desktop/A");
    power->lid = true;
    power->changed();
    EXPECT_EQ(folders, QStringList({"/home/u/Desktop/A"}));
    EXPECT_EQ(lidCloses, 1);
    provider->finderWatcher().onFolderOpened = nullptr;
    provider->lidMonitor().onLidClose = nullptr;
}

} // namespace
} // namespace tovrika::test
