// Show desktop: hides the visible applications and brings exactly those back, holding the
// regular activation policy meanwhile.
#include "windows/ShowDesktop.h"
#include "app/DockPresence.h"
#include "support/SimFixture.h"
#include "support/doubles/RecordingWindowActions.h"

#include <QCoreApplication>

namespace tovrika::test {
namespace {

class ShowDesktopTest : public SimFixture {
protected:
    void TearDown() override {
        showDesktop.reset();
        SimFixture::TearDown();
    }
    platform::RunningApplication app(qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundleIdentifier = "org.example." + name;
        return a;
    }
    std::optional<ShowDesktop> showDesktop{std::in_place, *world.workspace, *world.application,
                                           *world.scheduler, *world.processes};
};

// The previews get fresh images of what is about to go; bringing it back asks for none.
TEST_F(ShowDesktopTest, HidingFirstAsksTheWindowsItWasGivenForFreshImages) {
    RecordingWindowActions windows;
    showDesktop.emplace(*world.workspace, *world.application, *world.scheduler, *world.processes, &windows);
    world.workspace->launch(app(1, "Mail"));
    showDesktop->toggle();
    EXPECT_EQ(windows.log->calls, QStringList{"warmAllVisibleWindows"});
    showDesktop->toggle();
    EXPECT_EQ(windows.log->calls, QStringList{"warmAllVisibleWindows"});
    EXPECT_FALSE(world.workspace->find(1)->hidden);
}

TEST_F(ShowDesktopTest, ToggleHidesOthersAndBringsBackExactlyThose) {
    world.workspace->launch(app(1, "Mail"));
    world.workspace->launch(app(2, "Notes"));
    auto already = app(3, "Hidden");
    already.hidden = true;
    world.workspace->launch(already);
    showDesktop->toggle();
    EXPECT_EQ(showDesktop->hiddenApps(), (QList<qint64>{1, 2}));
    EXPECT_TRUE(world.workspace->find(1)->hidden);
    EXPECT_EQ(world.application->activations, 1);
    EXPECT_EQ(DockPresence::count(*world.application), 1);
    EXPECT_EQ(world.application->policy, platform::ActivationPolicy::Regular);
    // A launch before the delayed pass is hidden by it, and unhidden by the next toggle.
    world.workspace->launch(app(4, "Late"));
    scheduler().advance(0.5);
    EXPECT_EQ(showDesktop->hiddenApps(), (QList<qint64>{1, 2, 4}));
    showDesktop->toggle();
    EXPECT_TRUE(showDesktop->hiddenApps().isEmpty());
    for (qint64 pid : {1, 2, 4})
        EXPECT_FALSE(world.workspace->find(pid)->hidden) << pid;
    EXPECT_TRUE(world.workspace->find(3)->hidden) << "hidden before: stays hidden";
    EXPECT_EQ(DockPresence::count(*world.application), 0);
    EXPECT_EQ(world.application->policy, platform::ActivationPolicy::Accessory);
}

TEST_F(ShowDesktopTest, TwiceWithinHalfASecondTheDelayedPassDoesNothing) {
    world.workspace->launch(app(1, "Mail"));
    showDesktop->toggle();
    scheduler().advance(0.2);
    showDesktop->toggle();
    world.workspace->launch(app(2, "Late"));
    scheduler().advance(0.5);
    EXPECT_TRUE(showDesktop->hiddenApps().isEmpty());
    EXPECT_FALSE(world.workspace->find(2)->hidden);
}

TEST_F(ShowDesktopTest, HoldIsKeptForOurOwnActivationAndDroppedForAnother) {
    world.workspace->launch(app(1, "Mail"));
    DockPresence::acquire(*world.application); // the settings window holds one already
    showDesktop->toggle();
    EXPECT_EQ(DockPresence::count(*world.application), 2);
    world.workspace->post(platform::Workspace::Event::activated,
                          app(QCoreApplication::applicationPid(), "Self"));
    EXPECT_TRUE(showDesktop->holdingPolicy());
    world.workspace->activate(1);
    EXPECT_FALSE(showDesktop->holdingPolicy());
    EXPECT_EQ(DockPresence::count(*world.application), 1);
    EXPECT_EQ(world.application->policy, platform::ActivationPolicy::Regular)
        << "the settings window still holds";
    EXPECT_TRUE(showDesktop->isShowing()) << "the hidden ones stay hidden for the next toggle";
    showDesktop->toggle(); // restores
    EXPECT_FALSE(showDesktop->isShowing());
    // A clearing toggle with nothing visible leaves the state empty, so the next one clears again.
    world.workspace->hide(1);
    showDesktop->toggle();
    EXPECT_FALSE(showDesktop->isShowing());
    EXPECT_TRUE(showDesktop->holdingPolicy());
    showDesktop->toggle();
    EXPECT_FALSE(showDesktop->isShowing());
    EXPECT_TRUE(showDesktop->holdingPolicy());
    EXPECT_EQ(DockPresence::count(*world.application), 2) << "never more than one hold";
}

} // namespace
} // namespace tovrika::test
