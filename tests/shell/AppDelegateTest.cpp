#include "shell/AppDelegate.h"
#include "app/Application.h"
#include "app/LoginItemManager.h"
#include "help/HelpWindow.h"
#include "keyboard/EventTap.h"
#include "platform/linux/Unsupported.h"
#include "settings/SettingsWindow.h"
#include "shell/ShellFixture.h"
#include "shell/SuiteShell.h"
#include "support/ForeignTerms.h"
#include "support/MenuTitles.h"
#include "support/SettingsServicesOf.h"
#include "support/TableTranslator.h"
#include "taskbar/TaskbarParts.h"
#include "ui/HUDOverlay.h"
#include "ui/MainMenu.h"
#include "updates/UpdateManager.h"
#include "webapp/WebAppCreator.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyleOptionMenuItem>
#include <functional>

namespace tovrika::test {
namespace {

using K = Settings::Key;

class AppDelegateTest : public ShellFixture {
protected:
    // A delegate for each world: it holds that world's settings and hooks.
    void SetUp() override {
        made.reset();
        ShellFixture::SetUp();
        made = std::make_unique<AppDelegate>(settings(), *hotkeys, delegateProviders(), keyboard(), mainMenu);
    }
    void TearDown() override {
        made.reset();
        ShellFixture::TearDown();
    }
    AppDelegate& delegate() { return *made; }
    // The update manager over this world's services.
    UpdateManager makeUpdates() {
        return {settings(),
                platform::service<platform::Scheduler>(),
                platform::service<platform::Processes>(),
                platform::service<platform::Bundle>(),
                platform::services().find<platform::Defaults>(),
                platform::services().find<platform::ApplicationHost>()};
    }
    void launch() {
        delegate().applicationDidFinishLaunching();
        scheduler().runPending();
    }
    QAction* item(const char* name) const { return made->statusMenu()->findChild<QAction*>(name); }
    std::unique_ptr<AppDelegate> made;
};

TEST_F(AppDelegateTest, StartsEveryFeatureInOrderWithItsLogLines) {
    world.permissions->accessibility = true;
    launch();
    const QStringList expected = {
        "startUpdateManager",       "setSleepAssertion(false)",
        "startLidMonitor",          "startFinderWatcher",
        "startClipboardHistory",    "startScreenRecordingMonitor",
        "ensureScreenshotLocation", "setTrackpadScrollInverted(false)",
        "startFolderPeek",          "startDesktopFolderIcons",
        "startWindowPositions",     "applyTileMarginPreference(true)",
        "teardownTaskbar(false)",   "setIsolatedAppsMode(false)",
        "startComposerPanel",       "scheduleSpeechIdleShutdown",
    };
    EXPECT_EQ(features->calls(), expected);
    const QStringList lines = log().lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Tovrika: launched, pid=4242, accessibility=true");
    EXPECT_TRUE(lines.contains("Tovrika: event tap started"));
    ASSERT_NE(delegate().eventTap(), nullptr);
    EXPECT_TRUE(delegate().eventTap()->hasTap());
    EXPECT_NE(delegate().statusItem(), nullptr);
    EXPECT_EQ(mainMenu.installed().size(), 3) << "the main menu is installed";
}

TEST_F(AppDelegateTest, AutoEnableOnLaunchTurnsTheSixFlagsOnUnlessSwitchedOff) {
    const K six[] = {K::languageSwitchEnabled, K::copyKeysEnabled,           K::autoSwitchLayoutEnabled,
                     K::folderPeekEnabled,     K::desktopFolderIconsEnabled, K::autoSnapMouseDragEnabled};
    for (bool autoEnable : {true, false}) {
        SCOPED_TRACE(autoEnable);
        world = platform::sim::SimWorld();
        SetUp();
        if (!autoEnable) setFlag(K::autoEnableOnLaunch, false);
        for (K k : six)
            setFlag(k, false);
        AppDelegate d(settings(), *hotkeys, delegateProviders(), keyboard(), mainMenu);
        d.applicationDidFinishLaunching();
        for (K k : six)
            EXPECT_EQ(flag(k, false), autoEnable) << Settings::rawName(k).toStdString();
    }
}

TEST_F(AppDelegateTest, ShellShowsTheSettingsWindow) {
    UpdateManager updates = makeUpdates();
    SettingsWindow settingsWindow{settings(), installedSettingsServices(mainMenu), [] {}};
    HUDOverlay hud(platform::service<platform::Scheduler>());
    SuiteShell shell(
        settingsWindow, hud, updates,
        HelpServices{mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()});
    shell.openSettingsWindow();
    shell.openSettingsWindow();
    ASSERT_NE(settingsWindow.window(), nullptr);
    EXPECT_TRUE(settingsWindow.window()->isVisible());
    EXPECT_FALSE(log().lines().join('\n').contains("not part of this build"));
}

TEST_F(AppDelegateTest, ShellCreatesWebAppsThroughTheCreator) {
    struct CancellingPrompt : WebAppCreatorUi {
        std::optional<Fields> askAddressAndName() override {
            ++asked;
            return std::nullopt;
        }
        void showError(const QString&) override {}
        int asked = 0;
    };
    auto prompt = std::make_shared<CancellingPrompt>();
    WebAppCreator::setUi(prompt);
    UpdateManager updates = makeUpdates();
    SettingsWindow settingsWindow{settings(), installedSettingsServices(mainMenu), [] {}};
    HUDOverlay hud(platform::service<platform::Scheduler>());
    SuiteShell shell(
        settingsWindow, hud, updates,
        HelpServices{mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()});
    shell.createWebApp();
    WebAppCreator::setUi(nullptr);
    EXPECT_EQ(prompt->asked, 1);
    EXPECT_FALSE(log().lines().join('\n').contains("not part of this build"));
}

TEST_F(AppDelegateTest, ShellStartsTheUpdateManagerAndShowsTheHelpWindow) {
    UpdateManager updates = makeUpdates();
    SettingsWindow settingsWindow{settings(), installedSettingsServices(mainMenu), [] {}};
    HUDOverlay hud(platform::service<platform::Scheduler>());
    SuiteShell shell(
        settingsWindow, hud, updates,
        HelpServices{mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()});
    shell.startUpdateManager();
    EXPECT_TRUE(updates.isStarted());
    shell.showHelpWindow();
    ASSERT_NE(shell.helpWindow().controller(), nullptr);
    EXPECT_TRUE(shell.helpWindow().controller()->isVisible());
    shell.helpWindow().controller()->close();
    EXPECT_FALSE(log().lines().join('\n').contains("not part of this build"));
}

TEST_F(AppDelegateTest, KeepAwakeFollowsTheSystemAtLaunch) {
    features->desktop->sleepDisabled = true;
    setFlag(K::sleepBlockerEnabled, false);
    launch();
    EXPECT_TRUE(flag(K::sleepBlockerEnabled, false));
    EXPECT_TRUE(features->contains("setSleepAssertion(true)"));
}

TEST_F(AppDelegateTest, WithoutAccessibilityPromptsOnceAndStartsTheTapWithinARetryOfTheGrant) {
    world.permissions->accessibility = false;
    launch();
    EXPECT_EQ(world.permissions->accessibilityPrompts, 1);
    EXPECT_EQ(delegate().eventTap(), nullptr);
    EXPECT_TRUE(delegate().permissionTimer().has_value());
    EXPECT_EQ(log().lines().count("Tovrika: event tap FAILED to start (likely no accessibility)"), 1);
    EXPECT_FALSE(log().contains("event tap started"));
    scheduler().advance(1.5 * 4);
    EXPECT_EQ(delegate().eventTap(), nullptr);
    const int linesBefore = int(log().lines().size());
    world.permissions->accessibility = true;
    scheduler().advance(1.5);
    ASSERT_NE(delegate().eventTap(), nullptr);
    EXPECT_TRUE(delegate().eventTap()->hasTap());
    EXPECT_FALSE(delegate().permissionTimer().has_value());
    EXPECT_EQ(log().lines().size(), linesBefore);
    EXPECT_EQ(world.permissions->accessibilityPrompts, 1);
    EXPECT_EQ(taps->tapCount(), 1u);
}

// A session without keyboard hooks (no display, Wayland) is not a missing grant: it is said once
// with the reason, nobody is asked for permission and nothing retries.
TEST_F(AppDelegateTest, WithoutKeyboardHooksInTheSessionSaysSoOnceAndNeitherAsksNorRetries) {
    world.permissions->accessibility = true;
    platform::install<platform::EventTaps>(
        std::make_shared<platform::linux_backend::UnsupportedEventTaps>("no X11 display (Wayland only)"));
    made = std::make_unique<AppDelegate>(settings(), *hotkeys, delegateProviders(), keyboard(), mainMenu);
    launch();
    const QString line = "Tovrika: keyboard hooks are not supported in this session (no X11 display "
                         "(Wayland only)): the hotkeys and key remaps do nothing";
    EXPECT_EQ(log().lines().count(line), 1) << log().lines().join('\n').toStdString();
    EXPECT_FALSE(log().contains("FAILED"));
    EXPECT_EQ(delegate().eventTap(), nullptr);
    EXPECT_FALSE(delegate().permissionTimer().has_value());
    const int linesBefore = int(log().lines().size());
    scheduler().advance(1.5 * 10);
    EXPECT_EQ(log().lines().size(), linesBefore) << log().lines().join('\n').toStdString();
    EXPECT_EQ(world.permissions->accessibilityPrompts, 0);
}

TEST_F(AppDelegateTest, TaskbarOffLaunchLeavesAUsersOwnDockAndClockAlone) {
    launch();
    EXPECT_FALSE(features->contains("setSystemMenuBarClockHidden(false)"));
    EXPECT_TRUE(features->contains("teardownTaskbar(false)"));
    EXPECT_FALSE(features->contains("teardownTaskbar(true)"));
}

TEST_F(AppDelegateTest, TaskbarOffLaunchGivesBackWhatTheTaskbarChanged) {
    features->taskbar->adjustedDock = true;
    features->taskbar->hiddenClock = true;
    launch();
    const qsizetype clock = features->calls().indexOf("setSystemMenuBarClockHidden(false)");
    const qsizetype teardown = features->calls().indexOf("teardownTaskbar(true)");
    ASSERT_GE(clock, 0);
    EXPECT_GT(teardown, clock);
}

TEST_F(AppDelegateTest, TaskbarOnLaunchStartsItAndQuitRestoresDockThenClock) {
    setFlag(K::taskbarEnabled, true);
    launch();
    EXPECT_TRUE(features->contains("startTaskbar"));
    features->calls().clear();
    delegate().applicationWillTerminate();
    EXPECT_EQ(features->calls(), QStringList({"restoreDock", "restoreMenuBarClock"}));
}

TEST_F(AppDelegateTest, QuitWithTheTaskbarOffTouchesNothing) {
    launch();
    features->calls().clear();
    delegate().applicationWillTerminate();
    EXPECT_TRUE(features->calls().isEmpty());
}

TEST_F(AppDelegateTest, LidCloseSleepsTheDisplayOnlyWithKeepAwakeOn) {
    launch();
    features->calls().clear();
    features->desktop->lidHandler();
    EXPECT_TRUE(features->calls().isEmpty());
    EXPECT_FALSE(log().contains("lid closed"));

    setFlag(K::sleepBlockerEnabled, true);
    features->desktop->powerSource = "Battery Power";
    features->desktop->lidHandler();
    EXPECT_TRUE(log().contains("Tovrika: lid closed on BATTERY + sleep blocker on → sleeping display"));
    features->desktop->powerSource.reset();
    features->desktop->lidHandler();
    EXPECT_TRUE(log().contains("Tovrika: lid closed + sleep blocker on → sleeping display"));
    EXPECT_EQ(features->count("sleepDisplayNow"), 2);
    for (const QString& line : log().lines())
        EXPECT_EQ(foreignTerms(line), QStringList()) << line.toStdString();
}

TEST_F(AppDelegateTest, FinderFolderDirectlyOnTheDesktopIsRefreshed) {
    launch();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop + "/Photos/Trip"));
    features->calls().clear();
    features->desktop->finderHandler(desktop);
    features->desktop->finderHandler(desktop + "/Photos/Trip");
    EXPECT_TRUE(features->calls().isEmpty());
    features->desktop->finderHandler(desktop + "/Photos");
    EXPECT_EQ(features->calls(), QStringList({"refreshDesktopFolder(" + desktop + "/Photos)"}));
}

TEST_F(AppDelegateTest, WakeResetsScrollingAfterTheDelayAndReEnablesTheTap) {
    launch();
    features->calls().clear();
    const auto tap = *delegate().eventTap()->tapId();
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
    const auto tap = *delegate().eventTap()->tapId();
    taps->removeTap(tap);
    world.workspace->post(platform::Workspace::Event::didWake, {});
    scheduler().runPending();
    EXPECT_TRUE(log().contains("Tovrika: event tap dead after wake → rebuilding"));
    EXPECT_TRUE(delegate().eventTap()->hasTap());
    EXPECT_NE(*delegate().eventTap()->tapId(), tap);
}

TEST_F(AppDelegateTest, ReopenOpensTheSettingsWindow) {
    EXPECT_TRUE(delegate().applicationShouldHandleReopen(false));
    EXPECT_TRUE(features->contains("openSettingsWindow"));
}

// Status item and menu.

TEST_F(AppDelegateTest, StatusMenuHasItsItemsKeysAndStates) {
    launch();
    QMenu* menu = delegate().statusMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << (a->isSeparator() ? QString("-") : shownTitle(a->text().section('\t', 0, 0)));
    const QStringList expected = {"-",
                                  "Tovrika",
                                  "-",
                                  "Settings…",
                                  "-",
                                  "Capture screen area to clipboard (Alt+Shift+S)",
                                  "Record full-screen video",
                                  "Built-in screen / window / area recording (Ctrl+Super+V)",
                                  "Record audio (Ctrl+Super+R)",
                                  "-",
                                  "Create web app from URL…",
                                  "-",
                                  "Keyboard auto-switch",
                                  "-",
                                  "Snap window",
                                  "Clipboard history…",
                                  "-",
                                  "Hotkeys",
                                  "-",
                                  "Open Accessibility Settings…",
                                  "-",
                                  "Help & About…",
                                  "-",
                                  "Check for updates…",
                                  "Restart Tovrika",
                                  "Quit Tovrika"};
    EXPECT_EQ(titles, expected);
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(item("openSettingsWindow")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(item("restartApp")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(item("menuShowClipboardHistory")->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(item("menuSnapLeft")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Left));
    EXPECT_EQ(item("menuSnapBottomRight")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_4));
    QMenu* hotkeys = menu->findChild<QAction*>("hotkeys")->menu();
    ASSERT_EQ(hotkeys->actions().size(), 10);
    for (QAction* a : hotkeys->actions())
        EXPECT_FALSE(a->text().contains("system dictation")) << "Linux has no system dictation";
    EXPECT_EQ(hotkeys->actions()[0]->text(),
              "Super+\\ or Super+ё — convert selection / word (even after space) / undo");
    for (QAction* a : hotkeys->actions())
        EXPECT_FALSE(a->isEnabled());
    QMenu* snap = menu->findChild<QAction*>("snapWindow")->menu();
    EXPECT_EQ(snap->actions().size(), 9);
    EXPECT_TRUE(delegate().autoSwitchItem()->isChecked());
}

// What a menu draws for an entry: its title and, after a tab, the name of its key.
struct DrawnMenu : QMenu {
    QString drawnText(QAction* action) {
        addAction(action);
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        removeAction(action);
        return option.text;
    }
};

// The key column of the status menu and its snap submenu writes chords as every other label of
// the suite does ("Ctrl+Super+←"), not in Qt's own names ("Meta+Ctrl+Left").
TEST_F(AppDelegateTest, StatusMenuKeysReadAsTheSuiteWritesChords) {
    launch();
    DrawnMenu drawn;
    auto keyColumn = [&](QAction* a) { return drawn.drawnText(a).section('\t', 1); };
    QStringList snapKeys;
    for (QAction* a : item("snapWindow")->menu()->actions())
        if (!a->isSeparator()) snapKeys << keyColumn(a);
    EXPECT_EQ(snapKeys, QStringList({"Ctrl+Super+←", "Ctrl+Super+→", "Ctrl+Super+↑", "Ctrl+Super+↓",
                                     "Ctrl+Super+1", "Ctrl+Super+2", "Ctrl+Super+3", "Ctrl+Super+4"}));
    EXPECT_EQ(shownTitle(drawn.drawnText(item("menuSnapLeft")).section('\t', 0, 0)), "Left half");
    EXPECT_EQ(item("menuSnapLeft")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Left))
        << "the key still picks the entry while the menu is open";

    static const QRegularExpression suiteForm("^(Ctrl\\+)?(Alt\\+)?(Shift\\+)?(Super\\+)?[^+\\s]+$");
    QStringList keyed;
    for (QAction* a : delegate().statusMenu()->actions()) {
        if (a->shortcut().isEmpty()) continue;
        const QString key = keyColumn(a);
        keyed << key;
        EXPECT_TRUE(suiteForm.match(key).hasMatch()) << key.toStdString();
        EXPECT_FALSE(key.contains("Meta")) << key.toStdString();
    }
    EXPECT_EQ(keyed, QStringList({"Ctrl+,", "Alt+Shift+V", "Ctrl+R", "Ctrl+Q"}));
}

// Under the Russian table every title of the status menu, its submenus and the in-window menu bar
// is Russian: a title the table lacks shows in English beside the Russian ones.
TEST_F(AppDelegateTest, StatusMenuAndMenuBarSpeakTheRussianTable) {
    TableTranslator russian(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts");
    ASSERT_TRUE(russian.loaded());
    InstalledTranslator installed(russian);
    // A delegate made under the translator, as at a start in Russian.
    made = std::make_unique<AppDelegate>(settings(), *hotkeys, delegateProviders(), keyboard(), mainMenu);
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Tovrika");
    launch();
    QCoreApplication::setApplicationName(name);
    QWidget window;
    QMenuBar* bar = mainMenu.attach(&window);
    ASSERT_NE(bar, nullptr);

    QStringList titles;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator()) continue;
            titles << shownTitle(a->text());
            if (a->menu()) walk(a->menu()->actions());
        }
    };
    walk(delegate().statusMenu()->actions());
    walk(bar->actions());
    features->capture->audioRecording = true;
    delegate().applyStatusItemAppearance();
    titles << shownTitle(delegate().audioRecordItem()->text());
    EXPECT_GT(titles.size(), 45);
    // Names stay as they are: the heading and the application menu carry the product's name.
    const QStringList names = {"Tovrika"};
    static const QRegularExpression cyrillic("[\\x{0400}-\\x{04FF}]");
    QStringList english;
    for (const QString& title : titles)
        if (!names.contains(title) && !title.contains(cyrillic)) english << title;
    EXPECT_EQ(english, QStringList());
}

// The status menu and the help pages are written in the code, outside the Russian table.
TEST_F(AppDelegateTest, MenuAndHelpNameWhatTheLinuxBuildActsOn) {
    launch();
    QStringList texts;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            texts << a->text();
            if (a->menu()) walk(a->menu());
        }
    };
    walk(delegate().statusMenu());
    EXPECT_GT(texts.size(), 30);
    for (const QString language : {"en", "ru"}) {
        world.defaults->set("AppleLanguages", QVariantList{language});
        const bool ru = HelpWindowController::ru(world.defaults.get());
        ASSERT_EQ(ru, language == "ru");
        for (const HelpSection& s :
             HelpWindowController::aboutSections(ru, "1.0") + HelpWindowController::helpSections(ru) +
                 HelpWindowController::devSections(ru) + HelpWindowController::legalSections(ru))
            texts << s.title << s.body;
    }
    for (const QString& text : texts)
        EXPECT_EQ(foreignTerms(text), QStringList()) << text.toStdString();
}

TEST_F(AppDelegateTest, StatusItemShowsTheEmblemAndTurnsRedWhileRecording) {
    launch();
    auto look = delegate().statusItem()->look();
    EXPECT_FALSE(look.image.isNull());
    EXPECT_TRUE(look.imageOnly);
    EXPECT_TRUE(look.toolTip.isEmpty());

    features->capture->videoRecording = true;
    delegate().recordingStateChanged();
    scheduler().runPending();
    look = delegate().statusItem()->look();
    EXPECT_EQ(look.title, "●");
    EXPECT_EQ(look.titleColor, QColor(Qt::red));
    EXPECT_EQ(look.toolTip, "Recording — click to stop");
    // Only the microphone retitles the audio item.
    EXPECT_EQ(delegate().audioRecordItem()->text(), "Record audio (Ctrl+Super+R)");
    features->capture->audioRecording = true;
    delegate().applyStatusItemAppearance();
    EXPECT_EQ(delegate().audioRecordItem()->text(), "Stop audio recording");
}

TEST_F(AppDelegateTest, ClicksOnTheStatusItem) {
    launch();
    auto item = statusBar->items.first();
    statusBar->interval = 0.4;
    // Right click: the menu at once.
    item->click(platform::MouseButton::right, 1);
    EXPECT_EQ(item->menusShown.size(), 1);
    // Single left click: after the double-click interval.
    item->click(platform::MouseButton::left, 1);
    scheduler().advance(0.39);
    EXPECT_EQ(item->menusShown.size(), 1);
    scheduler().advance(0.02);
    EXPECT_EQ(item->menusShown.size(), 2);
    // Double click: settings, never the menu.
    item->click(platform::MouseButton::left, 1);
    item->click(platform::MouseButton::left, 2);
    scheduler().advance(1);
    EXPECT_EQ(item->menusShown.size(), 2);
    EXPECT_TRUE(features->contains("openSettingsWindow"));
    // While a screen video records: the click stops it and the menu stays closed.
    features->capture->videoRecording = true;
    item->click(platform::MouseButton::left, 1);
    scheduler().advance(1);
    EXPECT_EQ(item->menusShown.size(), 2);
    EXPECT_TRUE(features->contains("stopAudioRecording"));
    EXPECT_TRUE(features->contains("interruptScreenVideo"));
}

// The taskbar's own tray icon offers its clicks to the status item as main() wires it: while an
// audio recording or a screen video runs the click stops it, otherwise the icon goes on as usual.
TEST_F(AppDelegateTest, TheBarsOwnIconStopsARecordingAsTheStatusItemDoes) {
    launch();
    Application application;
    application.setDelegate(&delegate());
    const std::function<bool()> click = statusClickOf(application);
    EXPECT_FALSE(click());
    EXPECT_FALSE(features->contains("stopAudioRecording"));
    features->capture->videoRecording = true;
    EXPECT_TRUE(click());
    EXPECT_TRUE(features->contains("stopAudioRecording"));
    EXPECT_TRUE(features->contains("interruptScreenVideo"));
    features->capture->videoRecording = false;
    features->capture->audioRecording = true;
    EXPECT_TRUE(click());
    features->capture->audioRecording = false;
    EXPECT_FALSE(click());
}

TEST_F(AppDelegateTest, MenuRemembersTheLastOtherFrontmostApplication) {
    launch();
    world.workspace->launch(runningApp(700, "org.editor", true));
    delegate().showStatusMenu();
    EXPECT_EQ(delegate().prevFrontmostApp(), 700);
    world.workspace->find(700)->active = false;
    world.workspace->launch(runningApp(4242, "com.kolbar.tovrika", true));
    delegate().showStatusMenu();
    EXPECT_EQ(delegate().prevFrontmostApp(), 700);

    // Snapping from the menu goes back to the editor first.
    item("menuSnapLeft")->trigger();
    scheduler().advance(0.2);
    EXPECT_TRUE(features->contains("snapFocusedWindow(0)"));
    item("menuShowClipboardHistory")->trigger();
    scheduler().advance(0.2);
    EXPECT_TRUE(features->contains("showClipboardPopup(700)"));
}

TEST_F(AppDelegateTest, SnapFromTheMenuActivatesThePreviousApplicationFirst) {
    launch();
    world.workspace->launch(runningApp(700, "org.editor", true));
    delegate().showStatusMenu();
    world.workspace->launch(runningApp(4242, "com.kolbar.tovrika"));
    world.workspace->activate(4242);
    item("menuSnapRight")->trigger();
    scheduler().advance(0.05);
    EXPECT_TRUE(world.workspace->find(700)->active);
    EXPECT_FALSE(features->contains("snapFocusedWindow(1)"));
    scheduler().advance(0.08);
    EXPECT_TRUE(features->contains("snapFocusedWindow(1)"));
    // An application that quit since is skipped; the action still runs, with no paste target.
    world.workspace->terminate(700);
    item("menuShowClipboardHistory")->trigger();
    scheduler().advance(0.2);
    EXPECT_TRUE(features->contains("showClipboardPopup(none)"));
}

TEST_F(AppDelegateTest, ABarThatRefusesTheItemStillGetsTheMenuBuilt) {
    statusBar->itemsHaveButtons = false;
    launch();
    ASSERT_NE(delegate().statusMenu(), nullptr);
    statusBar->items.first()->click(platform::MouseButton::right, 1);
    delegate().showStatusMenu();
    EXPECT_TRUE(statusBar->items.first()->menusShown.isEmpty());
}

TEST_F(AppDelegateTest, RecordingNotificationsRedrawTheItem) {
    launch();
    features->capture->audioRecording = true;
    world.notifications->post("TovrikaAudioRecorderState");
    EXPECT_NE(delegate().statusItem()->look().title, "●"); // redrawn on the main queue
    scheduler().runPending();
    EXPECT_EQ(delegate().statusItem()->look().title, "●");
    EXPECT_EQ(delegate().audioRecordItem()->text(), "Stop audio recording");
    features->capture->audioRecording = false;
    world.notifications->post("TovrikaScreenVideoState");
    scheduler().runPending();
    EXPECT_TRUE(delegate().statusItem()->look().title.isEmpty());
}

TEST_F(AppDelegateTest, AutoSwitchItemTogglesAndItsCheckFollowsTheSetting) {
    launch();
    item("toggleAutoSwitch")->trigger();
    EXPECT_FALSE(flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_TRUE(features->contains("showMessage(Auto-switch OFF)"));
    scheduler().runPending();
    EXPECT_FALSE(delegate().autoSwitchItem()->isChecked());
}

TEST_F(AppDelegateTest, AccessibilityItemAsksTheWorkspaceForTheAccessibilityPane) {
    launch();
    item("openAccessibility")->trigger();
    EXPECT_EQ(
        world.workspace->openedUrls,
        QList<QUrl>({QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")}));
}

TEST_F(AppDelegateTest, AccessibilityItemSaysWhyNothingOpened) {
    launch();
    item("openAccessibility")->trigger();
    const QString message =
        "showMessage(This desktop has no accessibility settings the suite knows how to open.)";
    EXPECT_FALSE(features->contains(message));
    world.workspace->opensSucceed = false;
    item("openAccessibility")->trigger();
    EXPECT_TRUE(features->contains(message));
}

TEST_F(AppDelegateTest, EveryMenuShowsItsTitlesAsWritten) {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("R&D Tools");
    launch();
    QCoreApplication::setApplicationName(name);
    QWidget window;
    QMenuBar* bar = mainMenu.attach(&window);
    ASSERT_NE(bar, nullptr);
    QList<QAction*> all = delegate().statusMenu()->actions();
    all << bar->actions();
    EXPECT_EQ(titlesWithMnemonics(all), QStringList());
    EXPECT_EQ(shownTitle(item("showHelpWindow")->text()), QString("Help & About…"));
    QStringList application;
    for (QAction* a : bar->actions()[0]->menu()->actions())
        if (!a->isSeparator()) application << shownTitle(a->text());
    EXPECT_EQ(application, QStringList({"Hide R&D Tools", "Quit R&D Tools"}));
    // The audio item keeps its title escaped when it is retitled.
    features->capture->audioRecording = true;
    delegate().applyStatusItemAppearance();
    EXPECT_EQ(titlesWithMnemonics(delegate().statusMenu()->actions()), QStringList());
}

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
        features->calls().clear();
        delegate().applySetting(c.key, c.value);
        EXPECT_EQ(features->calls(), c.calls);
        if (QString(c.key) != "sleepBlockerEnabled") {
            EXPECT_EQ(flag(*Settings::keyFromRaw(c.key), !c.value), c.value);
        }
    }
    // The keep-awake flag is left to its own service.
    EXPECT_FALSE(flag(K::sleepBlockerEnabled, false));
    setFlag(K::taskbarEnabled, true);
    features->calls().clear();
    delegate().applySetting("stageStripOnRightEnabled", false);
    EXPECT_EQ(features->calls(), QStringList({"ensureDockOutOfTheWay"}));
}

TEST_F(AppDelegateTest, UnknownKeysChangeNothingAndDoNotRefreshTheMenu) {
    launch();
    delegate().autoSwitchItem()->setChecked(false);
    delegate().applySetting("showLayoutFlagEnabled", true);
    delegate().applySetting("nonsense", true);
    scheduler().runPending();
    EXPECT_FALSE(world.defaults->value("com.kolbar.tovrika", "showLayoutFlagEnabled").isValid());
    EXPECT_FALSE(delegate().autoSwitchItem()->isChecked());
    delegate().applySetting("copyKeysEnabled", true);
    scheduler().runPending();
    EXPECT_TRUE(delegate().autoSwitchItem()->isChecked());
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
        features->calls().clear();
        urlEvents->deliver({c.url});
        const QVariant stored = world.defaults->value("com.kolbar.tovrika", "taskbarEnabled");
        if (!c.taskbar) {
            EXPECT_FALSE(stored.isValid());
            EXPECT_TRUE(features->calls().isEmpty());
        } else {
            EXPECT_EQ(stored, QVariant(*c.taskbar));
            EXPECT_TRUE(features->contains(*c.taskbar ? "startTaskbar" : "teardownTaskbar(true)"));
        }
    }
}

TEST_F(AppDelegateTest, AddressesTheSuiteWasStartedWithAreAppliedAfterLaunch) {
    delegate().setLaunchUrls({"tovrika://?key=composerPanelEnabled&value=0"});
    launch();
    EXPECT_FALSE(flag(K::composerPanelEnabled, true));
    EXPECT_EQ(features->calls().last(), "stopComposerPanel");
}

// Main menu, restart and login item.

TEST_F(AppDelegateTest, MainMenuHasTheApplicationEditAndWindowMenus) {
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Tovrika");
    delegate().buildMainMenu();
    QCoreApplication::setApplicationName(name);
    QWidget window;
    QMenuBar* bar = mainMenu.attach(&window);
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"Tovrika", "Edit", "Window"}));
    auto items = [&](int menu) {
        QStringList list;
        for (QAction* a : bar->actions()[menu]->menu()->actions())
            list << (a->isSeparator() ? QString("-") : a->text() + " " + a->shortcut().toString());
        return list;
    };
    EXPECT_EQ(items(0), QStringList({"Hide Tovrika Ctrl+H", "-", "Quit Tovrika Ctrl+Q"}));
    EXPECT_EQ(items(1), QStringList({"Undo Ctrl+Z", "Redo Ctrl+Shift+Z", "-", "Cut Ctrl+X", "Copy Ctrl+C",
                                     "Paste Ctrl+V", "Select All Ctrl+A"}));
    EXPECT_EQ(items(2), QStringList({"Close Ctrl+W", "Minimize Ctrl+M"}));
}

// The settings and help windows carry the menus; their commands act on the window they are in.
TEST_F(AppDelegateTest, SettingsAndHelpWindowsShowTheMainMenuAndItsWindowCommandsActOnThem) {
    launch();
    Settings ownSettings{*world.defaults, *world.notifications};
    SettingsWindow settingsWindow{ownSettings, installedSettingsServices(mainMenu), [] {}};
    settingsWindow.show();
    HelpWindow helpWindow{
        HelpServices{mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()}};
    helpWindow.show();
    QWidget* settings = settingsWindow.window();
    QWidget* help = helpWindow.controller();
    ASSERT_TRUE(settings && help);
    for (QWidget* w : {settings, help}) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        auto* bar = w->findChild<QMenuBar*>("mainMenuBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisibleTo(w));
        EXPECT_FALSE(bar->isNativeMenuBar());
        auto action = [&](const char* name) { return bar->findChild<QAction*>(name); };
        ASSERT_TRUE(action("miniaturize") && action("performClose") && action("hide"));
        w->show();
        action("miniaturize")->trigger();
        EXPECT_TRUE(w->isMinimized());
        w->showNormal();
        action("performClose")->trigger();
        EXPECT_FALSE(w->isVisible());
    }
    // Hide hides every window of the suite, whichever window's menu ran it.
    settingsWindow.show();
    help->show();
    settings->findChild<QMenuBar*>("mainMenuBar")->findChild<QAction*>("hide")->trigger();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(help->isVisible());
    mainMenu.showAll();
    EXPECT_TRUE(settings->isVisible() && help->isVisible());
    help->close();
    settings->close();
}

TEST_F(AppDelegateTest, RestartPassesThePathAsAnArgumentNotAsShellText) {
    world.bundle->set(
        "/home/o'brien/$(rm -rf ~)/Tovrika.app",
        QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}, {"CFBundleExecutable", "Tovrika"}});
    delegate().restartApp();
    const auto commands = world.processes->commands();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].program, "/bin/sh");
    EXPECT_TRUE(commands[0].detached);
    EXPECT_EQ(commands[0].arguments,
              QStringList({"-c", "sleep 1; exec \"$0\"",
                           "/home/o'brien/$(rm -rf ~)/Tovrika.app/Contents/MacOS/Tovrika"}));
    EXPECT_TRUE(world.application->terminated);
}

// Under a launcher that starts the next copy itself (the run script), a restart ends this copy
// with the status the launcher named and starts no shell. Only the launcher's own child takes it:
// not a program that inherited the setting, nor one given a status a shell cannot report.
TEST_F(AppDelegateTest, RestartUnderALauncherEndsWithItsStatus) {
    const qint64 launcher = 3000;
    world.processes->addProcess({world.processes->pid, launcher, world.processes->uid, {}, {}, 0});
    struct Case {
        const char* name;
        const char* status;
        qint64 launcherPid;
        int exitStatus; // 0: relaunched through the shell
    };
    const Case cases[] = {
        {"the launcher's child", "75", launcher, 75},
        {"inherited from another program", "75", launcher + 1, 0},
        {"no launcher named", "75", 0, 0},
        {"status 0", "0", launcher, 0},
        {"a status beyond a shell's", "200", launcher, 0},
        {"not a number", "restart", launcher, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("TOVRIKA_RESTART_STATUS", c.status);
        qputenv("TOVRIKA_LAUNCHER_PID", QByteArray::number(c.launcherPid));
        const qsizetype before = world.processes->commands().size();
        world.application->terminated = false;
        world.application->exitStatus = -1;
        delegate().restartApp();
        EXPECT_TRUE(world.application->terminated);
        EXPECT_EQ(world.application->exitStatus, c.exitStatus);
        EXPECT_EQ(world.processes->commands().size() - before, c.exitStatus ? 0 : 1);
    }
    qunsetenv("TOVRIKA_RESTART_STATUS");
    qunsetenv("TOVRIKA_LAUNCHER_PID");
}

TEST_F(AppDelegateTest, LoginItemReportsTheRealState) {
    EXPECT_TRUE(LoginItemManager::setEnabled(*loginItems, true));
    EXPECT_TRUE(LoginItemManager::setEnabled(*loginItems, true));
    EXPECT_EQ(loginItems->registrations, 1);
    loginItems->failWith = "denied";
    EXPECT_TRUE(LoginItemManager::setEnabled(*loginItems, false));
    EXPECT_TRUE(log().contains("Tovrika: failed to update login item: denied"));
    loginItems->failWith.clear();
    EXPECT_FALSE(LoginItemManager::setEnabled(*loginItems, false));
}

} // namespace
} // namespace tovrika::test
