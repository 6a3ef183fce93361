// The switcher-only edition's delegate: its start, status icon, menu, the Accessibility grant and
// alert, the both-running warning and its settings host.
#include "SettingsFixture.h"
#include "keyboard/LayoutFlag.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/linux/Unsupported.h"
#include "shell/SuiteShell.h"
#include "shell/SwitcherAppDelegate.h"
#include "ui/Emblem.h"
#include "ui/HUDOverlay.h"
#include "ui/MainMenu.h"
#include "updates/UpdateManager.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace tovrika::test {
namespace {

using K = Settings::Key;
using platform::MouseButton;
using platform::sim::SimInputSources;

// The edition's shell: the real settings window and message, and the update manager's requests
// on the recording log, so a test sees both the windows and what was asked of the updates.
class WindowsAndRecordedUpdates : public ShellActions {
public:
    WindowsAndRecordedUpdates(ShellActions& windows, ShellActions& recorded)
        : windows_(windows), recorded_(recorded) {}
    void showMessage(const QString& text) override { windows_.showMessage(text); }
    void openSettingsWindow() override { windows_.openSettingsWindow(); }
    void showHelpWindow() override { windows_.showHelpWindow(); }
    void startUpdateManager() override { recorded_.startUpdateManager(); }
    void checkForUpdates() override { recorded_.checkForUpdates(); }
    void createWebApp() override { recorded_.createWebApp(); }

private:
    ShellActions& windows_;
    ShellActions& recorded_;
};

struct AlertShown {
    double at;
    QString message;
};

class SwitcherEditionTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        useSwitcher();
        presence->reset();
        world.defaults->setApplicationDomain("com.kolbar.quorrin");
        inputSources->setSources({SimInputSources::english(), SimInputSources::russian()});
        inputSources->setCurrent(SimInputSources::english());
        world.bundle->set("/Applications/Quorrin.app",
                          QVariantMap{{"CFBundleIdentifier", "com.kolbar.quorrin"},
                                      {"CFBundleExecutable", "Tovrika"},
                                      {"QuorrinApp", true}});
    }
    void TearDown() override {
        window().setHost(nullptr);
        delegate.reset();
        SettingsFixture::TearDown();
    }
    SwitcherAppDelegate& launch() {
        suiteShell = std::make_unique<SuiteShell>(
            window(), hud, updates,
            HelpServices{mainMenu, world.defaults.get(), world.bundle.get(), world.application.get()});
        shell = std::make_unique<WindowsAndRecordedUpdates>(*suiteShell, *features->shell);
        delegate = std::make_unique<SwitcherAppDelegate>(settings, *shell, *hotkeys, keyboard(), mainMenu);
        delegate->alert = [this](const QString& message, const QString&, const QString&, const QString&) {
            alerts.append({scheduler().now(), message});
            return alertAnswer;
        };
        window().setHost(delegate.get());
        delegate->applicationDidFinishLaunching();
        scheduler().runPending();
        return *delegate;
    }
    // The suite of this session holds its name on the session bus.
    void suiteRuns() { world.instances->owners.insert(TovrikaPresence::suiteIdentifier, 777); }
    platform::StatusItemLook look() const { return statusBar->items.first()->look(); }

    UpdateManager updates{settings,      *world.scheduler,     *world.processes,
                          *world.bundle, world.defaults.get(), world.application.get()};
    HUDOverlay hud{*world.scheduler};
    std::unique_ptr<SuiteShell> suiteShell;
    std::unique_ptr<WindowsAndRecordedUpdates> shell;
    std::unique_ptr<SwitcherAppDelegate> delegate;
    QList<AlertShown> alerts;
    bool alertAnswer = false;
};

TEST_F(SwitcherEditionTest, StartTurnsOnOnlyTheLayoutToolsAndTheUpdateManager) {
    setFlag(K::languageSwitchEnabled, false);
    setFlag(K::autoSwitchLayoutEnabled, false);
    countPosts();
    features->calls().clear();
    SwitcherAppDelegate& d = launch();
    EXPECT_TRUE(flag(K::languageSwitchEnabled, false));
    EXPECT_TRUE(flag(K::autoSwitchLayoutEnabled, false));
    EXPECT_EQ(posts(), 2);
    // Of every subsystem's provider only the shell's update manager is asked for anything.
    EXPECT_EQ(features->calls(), QStringList{"startUpdateManager"});
    EXPECT_TRUE(d.hasAccessibility());
    EXPECT_NE(d.eventTap(), nullptr);
    EXPECT_TRUE(log().contains("Quorrin: launched, pid=4242, accessibility=true"));
    EXPECT_TRUE(log().contains("Quorrin: event tap started"));
    ASSERT_EQ(mainMenu.installed().size(), 3);
    // The settings window shows the edition's menus.
    window().show();
    auto* bar = window().window()->findChild<QMenuBar*>("mainMenuBar");
    ASSERT_NE(bar, nullptr);
    QStringList application;
    for (QAction* a : bar->actions()[0]->menu()->actions())
        if (!a->isSeparator()) application << a->text() + " " + a->shortcut().toString();
    EXPECT_EQ(application, QStringList({"Hide Quorrin Ctrl+H", "Quit Quorrin Ctrl+Q"}));
    window().window()->close();
    EXPECT_EQ(statusBar->items.size(), 1);
}

TEST_F(SwitcherEditionTest, WithAutoEnableOffTheStoredSwitchesStay) {
    setFlag(K::autoEnableOnLaunch, false);
    setFlag(K::languageSwitchEnabled, false);
    launch();
    EXPECT_FALSE(flag(K::languageSwitchEnabled, true));
}

TEST_F(SwitcherEditionTest, IconFollowsTheInputSourceAndTheFlagSetting) {
    SwitcherAppDelegate& d = launch();
    EXPECT_EQ(look().image, LayoutFlag::image(QStringLiteral("en"), 18));
    EXPECT_EQ(look().toolTip, "English");
    inputSources->select(SimInputSources::russian());
    scheduler().runPending();
    EXPECT_EQ(look().image, LayoutFlag::image(QStringLiteral("ru"), 18));
    EXPECT_EQ(look().toolTip, "Russian");

    d.applySetting("showLayoutFlagEnabled", false);
    EXPECT_EQ(look().image, Emblem::image(18, 0.28, 0.5, 0, QStringLiteral("QN")));
    EXPECT_EQ(look().toolTip, "Quorrin");
    EXPECT_TRUE(look().imageOnly);
    inputSources->select(SimInputSources::english());
    scheduler().runPending();
    EXPECT_EQ(look().toolTip, "Quorrin");
    d.applySetting("showLayoutFlagEnabled", true);
    EXPECT_EQ(look().image, LayoutFlag::image(QStringLiteral("en"), 18));
}

TEST_F(SwitcherEditionTest, MenuStatesFollowTheSettingsAndThePresenceProbe) {
    struct Case {
        const char* name;
        bool trusted;
        bool suite;
        bool suiteSwitchesToo;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {"alone", true, false, false, std::nullopt},
        {"no Accessibility", false, false, false, "⚠︎ No Accessibility access — click to fix"},
        {"suite with its layout tools", true, true, true,
         "⚠︎ Paused: Ostrevan Tovrika is handling the layout"},
        {"suite without them", true, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.permissions->accessibility = c.trusted;
        if (c.suite) {
            suiteRuns();
            for (const char* key : {"languageSwitchEnabled", "autoSwitchLayoutEnabled"})
                settings.defaults().setValue(TovrikaPresence::suiteIdentifier, key, c.suiteSwitchesToo);
        }
        presence->reset();
        SwitcherAppDelegate& d = launch();
        d.menuWillOpen();
        scheduler().runPending();
        EXPECT_EQ(d.statusLineItem()->isVisible(), c.line.has_value());
        if (c.line) {
            EXPECT_EQ(d.statusLineItem()->text(), *c.line);
        }
        d.statusLineItem()->trigger();
        EXPECT_EQ(world.workspace->openedUrls.last().toString(), SwitcherAppDelegate::accessibilitySettings);
        window().setHost(nullptr);
        delegate.reset();
    }
}

TEST_F(SwitcherEditionTest, TogglesGoThroughTheHostAndTheMenuFollows) {
    SwitcherAppDelegate& d = launch();
    EXPECT_TRUE(d.autoSwitchItem()->isChecked());
    EXPECT_TRUE(d.languageSwitchItem()->isChecked());
    d.autoSwitchItem()->trigger();
    scheduler().runPending();
    EXPECT_FALSE(flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_FALSE(d.autoSwitchItem()->isChecked());
    d.languageSwitchItem()->trigger();
    scheduler().runPending();
    EXPECT_FALSE(d.languageSwitchItem()->isChecked());
    // Written elsewhere (the settings window): the menu follows one turn later.
    setFlag(K::autoSwitchLayoutEnabled, true);
    scheduler().runPending();
    EXPECT_TRUE(d.autoSwitchItem()->isChecked());
    d.loginItemToggle()->trigger();
    EXPECT_TRUE(d.loginItemToggle()->isChecked());
    EXPECT_EQ(loginItems->status(), platform::LoginItems::Status::enabled);
}

TEST_F(SwitcherEditionTest, HostAcceptsOnlyTheEditionsFiveKeys) {
    SwitcherAppDelegate& d = launch();
    countPosts();
    for (const char* key : {"taskbarEnabled", "composerPanelEnabled", "dictationEnabled", "noSuchKey"})
        d.applySetting(key, true);
    EXPECT_EQ(posts(), 0);
    EXPECT_FALSE(settings.defaults().object("taskbarEnabled").isValid());
    for (const char* key : {"languageSwitchEnabled", "autoSwitchLayoutEnabled", "autoEnableOnLaunch",
                            "autoUpdateEnabled", "showLayoutFlagEnabled"}) {
        d.applySetting(key, false);
        EXPECT_EQ(settings.defaults().object(key), QVariant(false)) << key;
    }
    EXPECT_EQ(posts(), 5);
}

TEST_F(SwitcherEditionTest, SettingsWindowChangeReachesTheMenuThroughTheHost) {
    SwitcherAppDelegate& d = launch();
    d.openSettingsWindow();
    SettingsWindow& w = window();
    ASSERT_NE(w.window(), nullptr);
    EXPECT_EQ(w.pageIdentifiers().size(), 3);
    w.checks().checkboxes("autoSwitchLayoutEnabled").first()->click();
    scheduler().runPending();
    EXPECT_FALSE(flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_FALSE(d.autoSwitchItem()->isChecked());
    for (QCheckBox* box : w.checks().checkboxes("autoSwitchLayoutEnabled"))
        EXPECT_FALSE(box->isChecked());
}

TEST_F(SwitcherEditionTest, StatusClicks) {
    SwitcherAppDelegate& d = launch();
    auto item = statusBar->items.first();
    item->click(MouseButton::left, 1);
    EXPECT_TRUE(item->menusShown.isEmpty());
    scheduler().advance(0.49);
    EXPECT_TRUE(item->menusShown.isEmpty());
    scheduler().advance(0.02);
    EXPECT_EQ(item->menusShown.size(), 1);

    item->click(MouseButton::left, 1);
    item->click(MouseButton::left, 2);
    scheduler().advance(1);
    EXPECT_EQ(item->menusShown.size(), 1) << "a double click opens no menu";
    ASSERT_NE(window().window(), nullptr);
    EXPECT_TRUE(window().window()->isVisible());

    item->click(MouseButton::right, 1);
    EXPECT_EQ(item->menusShown.size(), 2);
    EXPECT_FALSE(d.pendingMenuShow());
}

TEST_F(SwitcherEditionTest, AccessibilityAlertComesTwelveSecondsAfterStartWhileWaiting) {
    world.permissions->accessibility = false;
    SwitcherAppDelegate& d = launch();
    EXPECT_FALSE(d.hasAccessibility());
    EXPECT_EQ(world.permissions->accessibilityPrompts, 1);
    EXPECT_TRUE(d.permissionTimer());
    EXPECT_TRUE(log().contains("Quorrin: no Accessibility permission yet — waiting for the grant"));
    scheduler().advance(11.9);
    EXPECT_TRUE(alerts.isEmpty());
    alertAnswer = true;
    scheduler().advance(0.2);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_DOUBLE_EQ(alerts.first().at, 1012.0);
    EXPECT_EQ(alerts.first().message, "Quorrin needs Accessibility access");
    EXPECT_EQ(world.workspace->openedUrls.last().toString(), SwitcherAppDelegate::accessibilitySettings);
    EXPECT_EQ(world.application->activations, 1);
    // The poll keeps going, and the alert does not come again.
    scheduler().advance(60);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(d.permissionTimer());
    world.permissions->accessibility = true;
    scheduler().advance(1.5);
    EXPECT_TRUE(d.hasAccessibility());
    EXPECT_FALSE(d.permissionTimer());
}

// Where the session has no keyboard hooks no grant would help: no alert sends the user to the
// accessibility settings, nothing retries, and the log says why once.
TEST_F(SwitcherEditionTest, WithoutKeyboardHooksInTheSessionNoAlertAndNoRetry) {
    world.permissions->accessibility = false;
    platform::install<platform::EventTaps>(
        std::make_shared<platform::linux_backend::UnsupportedEventTaps>("no display"));
    SwitcherAppDelegate& d = launch();
    EXPECT_FALSE(d.hasAccessibility());
    EXPECT_FALSE(d.permissionTimer());
    scheduler().advance(60);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(world.permissions->accessibilityPrompts, 0);
    EXPECT_EQ(log().lines().count("Quorrin: keyboard hooks are not supported in this session (no display): "
                                  "the layout is not switched"),
              1)
        << log().lines().join('\n').toStdString();
    EXPECT_FALSE(log().contains("waiting for the grant"));
}

TEST_F(SwitcherEditionTest, GrantWithinTwelveSecondsStartsTheTapAndNoAlertFollows) {
    world.permissions->accessibility = false;
    SwitcherAppDelegate& d = launch();
    scheduler().advance(4.0);
    EXPECT_FALSE(d.hasAccessibility());
    world.permissions->accessibility = true;
    scheduler().advance(0.6); // the tick at 4.5 s
    scheduler().runPending();
    EXPECT_TRUE(d.hasAccessibility());
    EXPECT_NE(d.eventTap(), nullptr);
    EXPECT_FALSE(d.permissionTimer());
    EXPECT_TRUE(log().contains("Quorrin: Accessibility granted — event tap started"));
    ASSERT_NE(hud.window(), nullptr);
    bool saidOn = false;
    for (QLabel* label : hud.window()->findChildren<QLabel*>())
        saidOn |= label->text() == "Quorrin is on: the layout will fix itself";
    EXPECT_TRUE(saidOn);
    scheduler().advance(20);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(SwitcherEditionTest, BothRunningWarningOncePerAccount) {
    suiteRuns();
    alertAnswer = false; // "Keep both"
    launch();
    EXPECT_EQ(settings.defaults().object(SwitcherAppDelegate::bothRunningWarnedKey), QVariant(true));
    EXPECT_TRUE(alerts.isEmpty());
    scheduler().advance(2.0);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Ostrevan Tovrika is already running");
    EXPECT_FALSE(world.application->terminated);

    delegate.reset();
    launch();
    scheduler().advance(5);
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(SwitcherEditionTest, QuitQuorrinInTheWarningEndsTheEdition) {
    suiteRuns();
    alertAnswer = true;
    launch();
    scheduler().advance(2.0);
    EXPECT_TRUE(world.application->terminated);
}

TEST_F(SwitcherEditionTest, RestartPassesTheBundlePathAsAnArgument) {
    world.bundle->set("/Applications/It's Quorrin.app",
                      QVariantMap{{"CFBundleExecutable", "Tovrika"}, {"QuorrinApp", true}});
    SwitcherAppDelegate& d = launch();
    d.restartApp();
    const auto commands = world.processes->commands();
    ASSERT_FALSE(commands.isEmpty());
    EXPECT_EQ(commands.last().program, "/bin/sh");
    EXPECT_EQ(
        commands.last().arguments,
        QStringList({"-c", "sleep 1; exec \"$0\"", "/Applications/It's Quorrin.app/Contents/MacOS/Tovrika"}));
    EXPECT_TRUE(world.application->terminated);
}

TEST_F(SwitcherEditionTest, MenuHoldsTheEditionsItemsInOrder) {
    SwitcherAppDelegate& d = launch();
    QStringList names;
    for (QAction* a : d.statusMenu()->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names,
              QStringList({"heading", "statusLine", "-", "toggleAutoSwitch", "toggleLanguageSwitch", "-",
                           "openSettingsWindow", "hotkeys", "toggleLaunchAtLogin", "-", "openAccessibility",
                           "openTovrikaPage", "-", "checkNow", "restartApp", "quit"}));
}

} // namespace
} // namespace tovrika::test
