#include "app/AppDelegateFixture.h"
#include "app/LoginItemManager.h"

#include <QMenuBar>

namespace tovrika::test {
namespace {

// The switchboard.

TEST_F(AppDelegateTest, SwitchboardWritesTheFlagAndStartsOrStopsTheFeature) {
    launch();
    struct Case {
        const char* key;
        bool value;
        QStringList calls;
    };
    const Case cases[] = {
        {"copyKeysEnabled", false, {}},
        {"folderPeekEnabled", false, {"stopFolderPeek"}},
        {"folderPeekEnabled", true, {"startFolderPeek"}},
        {"desktopFolderIconsEnabled", false, {"stopDesktopFolderIcons"}},
        {"autoSnapMouseDragEnabled", false, {"stopWindowPositions", "applyTileMarginPreference(false)"}},
        {"restoreWindowPositionsEnabled", true, {"startWindowPositions", "applyTileMarginPreference(false)"}},
        {"taskbarEnabled", true, {"startTaskbar"}},
        {"taskbarEnabled", false, {"setSystemMenuBarClockHidden(false)", "teardownTaskbar(true)"}},
        {"dockHiddenLockedEnabled", true, {"lockDock"}},
        {"dockHiddenLockedEnabled", false, {"unlockDock"}},
        {"dirazireZadidurTrayEnabled", false, {}},
        {"dirazireZadidurTrayEnabled", true, {"postVpnTrayQuery"}},
        {"startAppleLogoEnabled", true, {"refreshStartButtonIcon"}},
        {"stageStripOnRightEnabled", true, {}},
        {"isolatedAppsModeEnabled", true, {"setIsolatedAppsMode(true)"}},
        {"composerPanelEnabled", false, {"stopComposerPanel"}},
        {"sleepBlockerEnabled", true, {"requestSleepBlockerToggle(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.value ? " on" : " off"));
        features->calls.clear();
        delegate.applySetting(c.key, c.value);
        EXPECT_EQ(features->calls, c.calls);
        if (QString(c.key) != "sleepBlockerEnabled") {
            EXPECT_EQ(flag(*Settings::keyFromRaw(c.key), !c.value), c.value);
        }
    }
    // The keep-awake flag is left to its own service.
    EXPECT_FALSE(flag(K::sleepBlockerEnabled, false));
    setFlag(K::taskbarEnabled, true);
    features->calls.clear();
    delegate.applySetting("stageStripOnRightEnabled", false);
    EXPECT_EQ(features->calls, QStringList({"ensureDockOutOfTheWay"}));
}

TEST_F(AppDelegateTest, UnknownKeysChangeNothingAndDoNotRefreshTheMenu) {
    launch();
    delegate.autoSwitchItem()->setChecked(false);
    delegate.applySetting("showLayoutFlagEnabled", true);
    delegate.applySetting("nonsense", true);
    scheduler().runPending();
    EXPECT_FALSE(world.defaults->value("com.kolbar.tovrika", "showLayoutFlagEnabled").isValid());
    EXPECT_FALSE(delegate.autoSwitchItem()->isChecked());
    delegate.applySetting("copyKeysEnabled", true);
    scheduler().runPending();
    EXPECT_TRUE(delegate.autoSwitchItem()->isChecked());
}

TEST_F(AppDelegateTest, SettingsAddresses) {
    launch();
    struct Case {
        const char* url;
        std::optional<bool> taskbar; // nullopt: ignored
    };
    const Case cases[] = {
        {"tovrika://any/where?key=taskbarEnabled&value=1", true},
        {"brasmel:?key=taskbarEnabled&value=TRUE", true},
        {"tovrika://x?key=taskbarEnabled&value=yes", false},
        {"tovrika://x?key=taskbarEnabled", false},
        {"TOVRIKA://x?key=taskbarEnabled&value=1", std::nullopt},
        {"http://x?key=taskbarEnabled&value=1", std::nullopt},
        {"tovrika://x?value=1", std::nullopt},
        {"tovrika://x?key&value=1", std::nullopt},
        {"tovrika://x?key=taskbar%45nabled&value=%31", true},
        {"tovrika://x?key=taskbarEnabled&key=composerPanelEnabled&value=1&value=0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        world.defaults->remove("com.kolbar.tovrika", "taskbarEnabled");
        features->calls.clear();
        urlEvents->deliver({c.url});
        const QVariant stored = world.defaults->value("com.kolbar.tovrika", "taskbarEnabled");
        if (!c.taskbar) {
            EXPECT_FALSE(stored.isValid());
            EXPECT_TRUE(features->calls.isEmpty());
        } else {
            EXPECT_EQ(stored, QVariant(*c.taskbar));
            EXPECT_TRUE(features->contains(*c.taskbar ? "startTaskbar" : "teardownTaskbar(true)"));
        }
    }
}

TEST_F(AppDelegateTest, AddressesTheSuiteWasStartedWithAreAppliedAfterLaunch) {
    delegate.setLaunchUrls({"tovrika://?key=composerPanelEnabled&value=0"});
    launch();
    EXPECT_FALSE(flag(K::composerPanelEnabled, true));
    EXPECT_EQ(features->calls.last(), "stopComposerPanel");
}

// Main menu, restart and login item.

TEST_F(AppDelegateTest, MainMenuHasTheApplicationEditAndWindowMenus) {
    delegate.buildMainMenu();
    QStringList titles;
    for (QAction* a : delegate.mainMenu()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"", "Edit", "Window"}));
    QStringList edit;
    for (QAction* a : delegate.mainMenu()->actions()[1]->menu()->actions())
        if (!a->isSeparator()) edit << a->text() + " " + a->shortcut().toString();
    EXPECT_EQ(edit, QStringList({"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V",
                                 "Select All Ctrl+A"}));
}

TEST_F(AppDelegateTest, RestartPassesThePathAsAnArgumentNotAsShellText) {
    world.bundle->set("/home/o'brien/$(rm -rf ~)/Tovrika.app",
                      QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}, {"CFBundleExecutable", "Tovrika"}});
    delegate.restartApp();
    const auto commands = world.processes->commands();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].program, "/bin/sh");
    EXPECT_TRUE(commands[0].detached);
    EXPECT_EQ(commands[0].arguments,
              QStringList({"-c", "sleep 1; exec \"$0\"", "/home/o'brien/$(rm -rf ~)/Tovrika.app/Contents/MacOS/Tovrika"}));
    EXPECT_TRUE(world.application->terminated);
}

TEST_F(AppDelegateTest, LoginItemReportsTheRealState) {
    EXPECT_TRUE(LoginItemManager::setEnabled(true));
    EXPECT_TRUE(LoginItemManager::setEnabled(true));
    EXPECT_EQ(loginItems->registrations, 1);
    loginItems->failWith = "denied";
    EXPECT_TRUE(LoginItemManager::setEnabled(false));
    EXPECT_TRUE(log().contains("Tovrika: failed to update login item: denied"));
    loginItems->failWith.clear();
    EXPECT_FALSE(LoginItemManager::setEnabled(false));
}

} // namespace
} // namespace tovrika::test
