#include "taskbar/TaskbarPanel.h"
#include "app/Settings.h"
#include "platform/sim/SimDefaultsTool.h"
#include "support/SimFixture.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/VpnTrayBridge.h"

#include <memory>

namespace tovrika::test {
namespace {

class TaskbarPanelTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::sim::answerDefaultsTool(*world.processes, world.defaults);
        world.defaults->setValue("com.apple.dock", "orientation", "bottom");
    }
    QVariant clock(const char* key) const { return world.defaults->value("com.apple.menuextra.clock", key); }
    QVariant own(const char* key) const { return world.defaults->value("com.kolbar.tovrika", key); }
    DockAdjustments dock() const { return DockAdjustments(settings, *world.defaults, world.processes.get()); }
    void TearDown() override {
        panel_.reset();
        components_.reset();
        SimFixture::TearDown();
    }
    TaskbarPanel& panel() {
        if (!panel_) {
            components_ = std::make_unique<TaskbarComponents>(settings, vpn_, installedTaskbarServices());
            panel_ = std::make_unique<TaskbarPanel>(*components_);
        }
        return *panel_;
    }
    VpnTrayBridge& vpn() { return vpn_; }

    Settings settings{*world.defaults, *world.notifications};

private:
    VpnTrayBridge vpn_{settings, *world.scheduler, *world.workspace, *world.notifications,
                       world.distributed.get()};
    std::unique_ptr<TaskbarComponents> components_;
    std::unique_ptr<TaskbarPanel> panel_;
};

TEST_F(TaskbarPanelTest, HidingTheClockRemembersItsStyleOnceAndShowingGivesItBack) {
    world.defaults->setValue("com.apple.menuextra.clock", "IsAnalog", true);
    dock().setSystemMenuBarClockHidden(true);
    EXPECT_EQ(own(DockAdjustments::clockWasAnalogKey), QVariant(true));
    EXPECT_TRUE(dock().menuBarClockHidden());
    // A second hide keeps the first remembered style.
    world.defaults->setValue("com.apple.menuextra.clock", "IsAnalog", true);
    dock().setSystemMenuBarClockHidden(true);
    dock().setSystemMenuBarClockHidden(false);
    EXPECT_EQ(clock("IsAnalog"), QVariant(true));
    EXPECT_FALSE(own(DockAdjustments::clockWasAnalogKey).isValid());
    EXPECT_FALSE(dock().menuBarClockHidden());
    EXPECT_TRUE(world.processes->commandLines().contains("/usr/bin/killall ControlCenter"));
}

TEST_F(TaskbarPanelTest, StartMovesTheDockAsideAndTeardownGivesItBack) {
    TaskbarPanel& bar = panel();
    EXPECT_FALSE(dock().dockAdjusted());
    bar.start();
    EXPECT_TRUE(bar.isRunning());
    EXPECT_TRUE(dock().dockAdjusted());
    EXPECT_TRUE(dock().menuBarClockHidden());
    EXPECT_TRUE(world.processes->commandLines().contains(
        "/usr/bin/defaults write com.apple.dock orientation -string right"));
    bar.teardown(true);
    EXPECT_FALSE(bar.isRunning());
    EXPECT_FALSE(dock().dockAdjusted());
    EXPECT_FALSE(dock().menuBarClockHidden());
    EXPECT_TRUE(world.processes->commandLines().contains(
        "/usr/bin/defaults write com.apple.dock orientation -string bottom"));
}

TEST_F(TaskbarPanelTest, TeardownGivesTheClockTheStyleItHadBeforeTheBar) {
    for (const bool analogBefore : {true, false}) {
        world.defaults->setValue("com.apple.menuextra.clock", "IsAnalog", analogBefore);
        TaskbarPanel& bar = panel();
        bar.start();
        EXPECT_EQ(clock("IsAnalog"), QVariant(true)) << "hidden while the bar runs";
        // A restart for a new height keeps it hidden and remembers the first style.
        bar.teardown(false);
        EXPECT_EQ(clock("IsAnalog"), QVariant(true));
        bar.start();
        bar.teardown(true);
        EXPECT_EQ(clock("IsAnalog"), QVariant(analogBefore)) << analogBefore;
        EXPECT_FALSE(own(DockAdjustments::clockWasAnalogKey).isValid());
    }
}

TEST_F(TaskbarPanelTest, StageStripOnTheRightPutsTheDockLeft) {
    settings.set(true, Settings::Key::stageStripOnRightEnabled);
    dock().ensureDockOutOfTheWay();
    EXPECT_TRUE(world.processes->commandLines().contains(
        "/usr/bin/defaults write com.apple.dock orientation -string left"));
}

TEST_F(TaskbarPanelTest, VpnQueryIsOneDistributedNotificationWithoutObject) {
    vpn().postQuery();
    ASSERT_EQ(world.distributed->posted.size(), 1);
    EXPECT_EQ(world.distributed->posted[0].name, "zar.izividoredazazi.tray.query");
    EXPECT_TRUE(world.distributed->posted[0].object.isEmpty());
    EXPECT_TRUE(world.distributed->posted[0].userInfo.isEmpty());
}

} // namespace
} // namespace tovrika::test
