#include "app/AppDelegateFixture.h"
#include "keyboard/EventTap.h"

#include <QDir>
#include <QStandardPaths>

namespace tovrika::test {
namespace {

TEST_F(AppDelegateTest, StartsEveryFeatureInOrderWithItsLogLines) {
    world.permissions->accessibility = true;
    launch();
    const QStringList expected = {
        "startUpdateManager", "setSleepAssertion(false)", "startLidMonitor", "startFinderWatcher",
        "startClipboardHistory", "startScreenRecordingMonitor", "ensureDictationShortcut", "ensureScreenshotLocation",
        "setTrackpadScrollInverted(false)", "startFolderPeek", "startDesktopFolderIcons", "startWindowPositions",
        "applyTileMarginPreference(true)", "teardownTaskbar(false)", "setIsolatedAppsMode(false)",
        "startComposerPanel", "scheduleSpeechIdleShutdown",
    };
    EXPECT_EQ(features->calls, expected);
    const QStringList lines = log().lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Tovrika: launched, pid=4242, accessibility=true");
    EXPECT_TRUE(lines.contains("Tovrika: event tap started"));
    ASSERT_NE(delegate.eventTap(), nullptr);
    EXPECT_TRUE(delegate.eventTap()->hasTap());
    EXPECT_NE(delegate.statusItem(), nullptr);
    EXPECT_NE(delegate.mainMenu(), nullptr);
}

TEST_F(AppDelegateTest, AutoEnableOnLaunchTurnsTheSixFlagsOnUnlessSwitchedOff) {
    const K six[] = {K::languageSwitchEnabled, K::copyKeysEnabled, K::autoSwitchLayoutEnabled, K::folderPeekEnabled,
                     K::desktopFolderIconsEnabled, K::autoSnapMouseDragEnabled};
    for (bool autoEnable : {true, false}) {
        SCOPED_TRACE(autoEnable);
        world = platform::sim::SimWorld();
        SetUp();
        if (!autoEnable) setFlag(K::autoEnableOnLaunch, false);
        for (K k : six) setFlag(k, false);
        AppDelegate d;
        d.applicationDidFinishLaunching();
        for (K k : six) EXPECT_EQ(flag(k, false), autoEnable) << Settings::rawName(k).toStdString();
    }
}

TEST_F(AppDelegateTest, KeepAwakeFollowsTheSystemAtLaunch) {
    features->sleepDisabled = true;
    setFlag(K::sleepBlockerEnabled, false);
    launch();
    EXPECT_TRUE(flag(K::sleepBlockerEnabled, false));
    EXPECT_TRUE(features->contains("setSleepAssertion(true)"));
}

TEST_F(AppDelegateTest, WithoutAccessibilityPromptsOnceAndStartsTheTapWithinARetryOfTheGrant) {
    world.permissions->accessibility = false;
    launch();
    EXPECT_EQ(world.permissions->accessibilityPrompts, 1);
    EXPECT_EQ(delegate.eventTap(), nullptr);
    EXPECT_TRUE(delegate.permissionTimer().has_value());
    EXPECT_EQ(log().lines().count("Tovrika: event tap FAILED to start (likely no accessibility)"), 1);
    EXPECT_FALSE(log().contains("event tap started"));
    scheduler().advance(1.5 * 4);
    EXPECT_EQ(delegate.eventTap(), nullptr);
    const int linesBefore = int(log().lines().size());
    world.permissions->accessibility = true;
    scheduler().advance(1.5);
    ASSERT_NE(delegate.eventTap(), nullptr);
    EXPECT_TRUE(delegate.eventTap()->hasTap());
    EXPECT_FALSE(delegate.permissionTimer().has_value());
    EXPECT_EQ(log().lines().size(), linesBefore);
    EXPECT_EQ(world.permissions->accessibilityPrompts, 1);
    EXPECT_EQ(taps->tapCount(), 1u);
}

TEST_F(AppDelegateTest, TaskbarOffLaunchLeavesAUsersOwnDockAndClockAlone) {
    launch();
    EXPECT_FALSE(features->contains("setSystemMenuBarClockHidden(false)"));
    EXPECT_TRUE(features->contains("teardownTaskbar(false)"));
    EXPECT_FALSE(features->contains("teardownTaskbar(true)"));
}

TEST_F(AppDelegateTest, TaskbarOffLaunchGivesBackWhatTheTaskbarChanged) {
    features->dockAdjusted = true;
    features->clockHidden = true;
    launch();
    const qsizetype clock = features->calls.indexOf("setSystemMenuBarClockHidden(false)");
    const qsizetype teardown = features->calls.indexOf("teardownTaskbar(true)");
    ASSERT_GE(clock, 0);
    EXPECT_GT(teardown, clock);
}

TEST_F(AppDelegateTest, TaskbarOnLaunchStartsItAndQuitRestoresDockThenClock) {
    setFlag(K::taskbarEnabled, true);
    launch();
    EXPECT_TRUE(features->contains("startTaskbar"));
    features->calls.clear();
    delegate.applicationWillTerminate();
    EXPECT_EQ(features->calls, QStringList({"restoreDock", "restoreMenuBarClock"}));
}

TEST_F(AppDelegateTest, QuitWithTheTaskbarOffTouchesNothing) {
    launch();
    features->calls.clear();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(features->calls.isEmpty());
}

TEST_F(AppDelegateTest, LidCloseSleepsTheDisplayOnlyWithKeepAwakeOn) {
    launch();
    features->calls.clear();
    features->lidHandler();
    EXPECT_TRUE(features->calls.isEmpty());
    EXPECT_FALSE(log().contains("lid closed"));

    setFlag(K::sleepBlockerEnabled, true);
    features->powerSource = "Battery Power";
    features->lidHandler();
    EXPECT_TRUE(log().contains("Tovrika: lid closed on BATTERY — macOS will force sleep regardless of keep-awake"));
    features->powerSource.reset();
    features->lidHandler();
    EXPECT_TRUE(log().contains("Tovrika: lid closed + sleep blocker on → sleeping display"));
    EXPECT_EQ(features->count("sleepDisplayNow"), 2);
}

TEST_F(AppDelegateTest, FinderFolderDirectlyOnTheDesktopIsRefreshed) {
    launch();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop + "/Photos/Trip"));
    features->calls.clear();
    features->finderHandler(desktop);
    features->finderHandler(desktop + "/Photos/Trip");
    EXPECT_TRUE(features->calls.isEmpty());
    features->finderHandler(desktop + "/Photos");
    EXPECT_EQ(features->calls, QStringList({"refreshDesktopFolder(" + desktop + "/Photos)"}));
}

TEST_F(AppDelegateTest, WakeResetsScrollingAfterTheDelayAndReEnablesTheTap) {
    launch();
    features->calls.clear();
    const auto tap = *delegate.eventTap()->tapId();
    taps->setTapEnabled(tap, false);
    world.workspace->post(platform::Workspace::Event::didWake, {});
    scheduler().advance(1.1);
    EXPECT_FALSE(features->contains("setTrackpadScrollInverted(false)"));
    EXPECT_TRUE(taps->isTapEnabled(tap));
    EXPECT_TRUE(log().contains("Tovrika: event tap re-enabled after wake"));
    scheduler().advance(0.2);
    EXPECT_TRUE(features->contains("setTrackpadScrollInverted(false)"));
}

TEST_F(AppDelegateTest, ADeadTapIsRebuiltAfterWake) {
    launch();
    const auto tap = *delegate.eventTap()->tapId();
    taps->removeTap(tap);
    world.workspace->post(platform::Workspace::Event::didWake, {});
    scheduler().runPending();
    EXPECT_TRUE(log().contains("Tovrika: event tap dead after wake → rebuilding"));
    EXPECT_TRUE(delegate.eventTap()->hasTap());
    EXPECT_NE(*delegate.eventTap()->tapId(), tap);
}

TEST_F(AppDelegateTest, ReopenOpensTheSettingsWindow) {
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_TRUE(features->contains("openSettingsWindow"));
}

} // namespace
} // namespace tovrika::test
