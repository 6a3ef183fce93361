#include "app/AppDelegateFixture.h"

namespace tovrika::test {
namespace {

// Status item and menu.

TEST_F(AppDelegateTest, StatusMenuHasItsItemsKeysAndStates) {
    launch();
    QMenu* menu = delegate.statusMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* a : menu->actions()) titles << (a->isSeparator() ? QString("-") : a->text());
    const QStringList expected = {
        "-", "Tovrika", "-", "Settings…", "-", "Capture screen area to clipboard (⌥⇧S)", "Record full-screen video",
        "Built-in screen / window / area recording (⌃⌘V)", "Record audio (⌃⌘R)", "-",
        "Create web app from URL (Safari)…", "-", "Keyboard auto-switch", "-", "Snap window", "Clipboard history…",
        "-", "Hotkeys", "-", "Open Accessibility Settings…", "-", "Help & About…", "-", "Check for updates…",
        "Restart Tovrika", "Quit Tovrika"};
    EXPECT_EQ(titles, expected);
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(item("openSettingsWindow")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(item("restartApp")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(item("menuShowClipboardHistory")->shortcut(), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_V));
    EXPECT_EQ(item("menuSnapLeft")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Left));
    EXPECT_EQ(item("menuSnapBottomRight")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_4));
    QMenu* hotkeys = menu->findChild<QAction*>("hotkeys")->menu();
    ASSERT_EQ(hotkeys->actions().size(), 13);
    EXPECT_EQ(hotkeys->actions()[0]->text(), "⌘\\ or ⌘ё — convert selection / word (even after space) / undo");
    for (QAction* a : hotkeys->actions()) EXPECT_FALSE(a->isEnabled());
    QMenu* snap = menu->findChild<QAction*>("snapWindow")->menu();
    EXPECT_EQ(snap->actions().size(), 9);
    EXPECT_TRUE(delegate.autoSwitchItem()->isChecked());
}

TEST_F(AppDelegateTest, StatusItemShowsTheEmblemAndTurnsRedWhileRecording) {
    launch();
    auto look = delegate.statusItem()->look();
    EXPECT_FALSE(look.image.isNull());
    EXPECT_TRUE(look.imageOnly);
    EXPECT_TRUE(look.toolTip.isEmpty());

    features->videoRecording = true;
    delegate.recordingStateChanged();
    scheduler().runPending();
    look = delegate.statusItem()->look();
    EXPECT_EQ(look.title, "●");
    EXPECT_EQ(look.titleColor, QColor(Qt::red));
    EXPECT_EQ(look.toolTip, "Recording — click to stop");
    // Only the microphone retitles the audio item.
    EXPECT_EQ(delegate.audioRecordItem()->text(), "Record audio (⌃⌘R)");
    features->audioRecording = true;
    delegate.applyStatusItemAppearance();
    EXPECT_EQ(delegate.audioRecordItem()->text(), "Stop audio recording");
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
    features->videoRecording = true;
    item->click(platform::MouseButton::left, 1);
    scheduler().advance(1);
    EXPECT_EQ(item->menusShown.size(), 2);
    EXPECT_TRUE(features->contains("stopAudioRecording"));
    EXPECT_TRUE(features->contains("interruptScreenVideo"));
}

TEST_F(AppDelegateTest, MenuRemembersTheLastOtherFrontmostApplication) {
    launch();
    world.workspace->launch(runningApp(700, "org.editor", true));
    delegate.showStatusMenu();
    EXPECT_EQ(delegate.prevFrontmostApp(), 700);
    world.workspace->find(700)->active = false;
    world.workspace->launch(runningApp(4242, "com.kolbar.tovrika", true));
    delegate.showStatusMenu();
    EXPECT_EQ(delegate.prevFrontmostApp(), 700);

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
    delegate.showStatusMenu();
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
    ASSERT_NE(delegate.statusMenu(), nullptr);
    statusBar->items.first()->click(platform::MouseButton::right, 1);
    delegate.showStatusMenu();
    EXPECT_TRUE(statusBar->items.first()->menusShown.isEmpty());
}

TEST_F(AppDelegateTest, RecordingNotificationsRedrawTheItem) {
    launch();
    features->audioRecording = true;
    platform::NotificationCenter::defaultCenter().post("TovrikaAudioRecorderState");
    EXPECT_NE(delegate.statusItem()->look().title, "●"); // redrawn on the main queue
    scheduler().runPending();
    EXPECT_EQ(delegate.statusItem()->look().title, "●");
    EXPECT_EQ(delegate.audioRecordItem()->text(), "Stop audio recording");
    features->audioRecording = false;
    platform::NotificationCenter::defaultCenter().post("TovrikaScreenVideoState");
    scheduler().runPending();
    EXPECT_TRUE(delegate.statusItem()->look().title.isEmpty());
}

TEST_F(AppDelegateTest, AutoSwitchItemTogglesAndItsCheckFollowsTheSetting) {
    launch();
    item("toggleAutoSwitch")->trigger();
    EXPECT_FALSE(flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_TRUE(features->contains("showMessage(Auto-switch OFF)"));
    scheduler().runPending();
    EXPECT_FALSE(delegate.autoSwitchItem()->isChecked());
}

} // namespace
} // namespace tovrika::test
