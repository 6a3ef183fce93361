// The desktop provider reaches its features and hands the shell's callbacks to the monitors.
#include "desktop/DesktopProvider.h"
#include "DesktopServicesOf.h"
#include "app/Settings.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "platform/Paths.h"
#include "platform/sim/SimPowerManagement.h"
#include "platform/sim/SimUiElements.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QUrl>

namespace tovrika::test {
namespace {

class DesktopProviderTest : public SimFixture {
protected:
    // Made in the test's world: it keeps that world's settings.
    void SetUp() override {
        SimFixture::SetUp();
        provider = std::make_unique<DesktopProvider>(settings, nullptr, nullptr, installedDesktopServices());
    }
    void TearDown() override {
        provider.reset();
        SimFixture::TearDown();
    }
    Settings settings{*world.defaults, *world.notifications};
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
    auto power = std::make_shared<platform::sim::SimPowerManagement>();
    platform::services().install<platform::PowerManagement>(power);
    provider = std::make_unique<DesktopProvider>(settings, nullptr, nullptr, installedDesktopServices());
    provider->startFinderWatcher([&](const QString& folder) { folders << folder; });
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

// A panel that keeps only whether it shows; the maker counts what it made.
class CountedPanels : public PeekPanels {
public:
    struct Panel : PeekPanelView {
        void update(const QString&, const QStringList&, Select) override {}
        QSizeF size() const override { return {140, 90}; }
        void setOrigin(const QPointF&) override {}
        QPointF origin() const override { return {}; }
        void orderFront() override { visible = true; }
        void orderOut() override { visible = false; }
        bool isVisible() const override { return visible; }
        bool visible = false;
    };
    std::unique_ptr<PeekPanelView> make() override {
        ++made;
        return std::make_unique<Panel>();
    }
    int made = 0;
};

TEST_F(DesktopProviderTest, TheFolderPeekShowsItsPanelsThroughTheMakerTheProviderWasGiven) {
    const QString folder = platform::Paths::home() + "/provider-peek";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto elements = std::make_shared<platform::sim::SimUiElements>();
    elements->add({std::nullopt, QUrl::fromLocalFile(folder).toString(), QRectF(300, 500, 80, 90),
                   QRectF(300, 500, 80, 90)});
    platform::services().install<platform::UiElements>(elements);
    auto makerOwned = std::make_unique<CountedPanels>();
    CountedPanels& maker = *makerOwned;
    provider = std::make_unique<DesktopProvider>(settings, nullptr, std::move(makerOwned),
                                                 installedDesktopServices());
    provider->startFolderPeek();
    const QPointF onFolder(340, 545);
    world.windowSystem.pointer->press(0, onFolder, 0);
    world.windowSystem.pointer->release(0, onFolder, 0);
    scheduler().advance(1);
    EXPECT_EQ(maker.made, 1);
    ASSERT_NE(provider->folderPeek().panel(), nullptr);
    EXPECT_TRUE(provider->folderPeek().panel()->isVisible());
    EXPECT_EQ(provider->folderPeek().currentFolder(), QDir::cleanPath(folder));
    provider->stopFolderPeek();

    // Without a maker the same click shows nothing.
    provider = std::make_unique<DesktopProvider>(settings, nullptr, nullptr, installedDesktopServices());
    provider->startFolderPeek();
    world.windowSystem.pointer->press(0, onFolder, 0);
    world.windowSystem.pointer->release(0, onFolder, 0);
    scheduler().advance(1);
    EXPECT_EQ(provider->folderPeek().panel(), nullptr);
    provider->stopFolderPeek();
}

} // namespace
} // namespace tovrika::test
