// The tray's actions, its arrangement and hidden icons, the mirrored menus of menu-bar
// applications on the virtual clock, and the VPN client's menus.
#include "TaskbarFixture.h"
#include "app/Settings.h"
#include "platform/sim/SimStatusItems.h"
#include "support/RunningApp.h"
#include "support/doubles/RecordingFeatures.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/VpnTrayBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

using Tray = VpnTrayBridge;
using Items = platform::sim::SimStatusItems;

// A recording view that also records the tray's menus and keeps a live arrangement.
class TrayView : public RecordingTaskbarView {
public:
    struct Menus {
        QList<std::tuple<int, TrayMenu, double>> shown;
        QList<int> arrangement; // item indexes, left to right; empty: the tray's order
        int shellMenus = 0;
    };
    TrayView(Log& log, Menus& menus) : RecordingTaskbarView(log), log_(log), menus_(menus) {}
    void setTray(const QList<TrayItem>& items) override {
        RecordingTaskbarView::setTray(items);
        menus_.arrangement.clear();
        for (int i = 0; i < items.size(); ++i)
            menus_.arrangement << i;
    }
    bool popUpTrayMenu(int index, const TrayMenu& menu, double gap) override {
        if (index < 0 || index >= log_.tray.size()) return false;
        menus_.shown.append({index, menu, gap});
        return true;
    }
    bool popUpShellMenu(int, QObject*, double) override {
        ++menus_.shellMenus;
        return true;
    }
    // Slots 25 points apart from x = 1000, 22 wide.
    QList<std::pair<int, QRectF>> trayArrangement() const override {
        QList<std::pair<int, QRectF>> out;
        for (int slot = 0; slot < menus_.arrangement.size(); ++slot)
            out.append({menus_.arrangement[slot], QRectF(1000 + 25 * slot, 1049, 22, 22)});
        return out;
    }
    void arrangeTray(const QList<int>& order) override { menus_.arrangement = order; }

private:
    Log& log_;
    Menus& menus_;
};

class TrayMenusTest : public TaskbarFixture {
protected:
    void SetUp() override {
        TaskbarFixture::SetUp();
        platform::services().install<platform::StatusItems>(items);
    }
    void TearDown() override {
        bar().teardown(false);
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                      "/dud.avodirizuzezara.vov.desktop");
        TaskbarFixture::TearDown();
    }
    TaskbarParts parts() override {
        TaskbarParts p = TaskbarFixture::parts();
        p.view = [this](TaskbarComponents&) { return std::make_unique<TrayView>(view, menus); };
        p.peers.previews = features.windows.get();
        p.peers.windowModes = features.windows.get();
        p.peers.settingsWindow = features.shell.get();
        p.peers.clipboard = features.clipboard.get();
        p.peers.capture = features.capture.get();
        p.peers.keepAwake = features.desktop.get();
        return p;
    }
    QStringList keys() const {
        QStringList out;
        for (const auto& t : components().trayArea.items())
            out << t.key;
        return out;
    }
    int indexOf(const QString& key) const { return int(keys().indexOf(key)); }
    const TrayMenu& lastMenu() const { return std::get<1>(menus.shown.last()); }
    // Picks the entry with this title of the last menu shown.
    void pick(const QString& title) {
        for (const auto& e : lastMenu().entries)
            if (e.title == title && e.action) return e.action(e.representedObject);
        ADD_FAILURE() << "no entry " << title.toStdString() << " in "
                      << lastMenu().titles().join('|').toStdString();
    }
    QStringList list(const char* key) const {
        QStringList out;
        for (const auto& v : world.defaults->object(key).toList())
            out << v.toString();
        return out;
    }
    void setList(const char* key, const QStringList& values) {
        QVariantList l;
        for (const auto& v : values)
            l << v;
        world.defaults->set(key, l);
    }
    platform::RunningApplication accessory(qint64 pid, const QString& name, const QString& path) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = path;
        a.iconName = "icon-" + name;
        a.activationPolicy = platform::ActivationPolicy::Accessory;
        return a;
    }
    // A program with only a status item (as most Linux tray programs are).
    platform::StatusItems::Item statusItem(const QString& id, qint64 pid, const QString& title) {
        platform::StatusItems::Item i;
        i.id = id;
        i.pid = pid;
        i.title = title;
        i.executablePath = "/opt/" + title + "/bin/" + title.toLower();
        i.iconName = "icon-" + title;
        return i;
    }
    RecordingFeatures features;
    TrayView::Menus menus;
    std::shared_ptr<Items> items = std::make_shared<Items>();
};

// ---------------------------------------------------------------- tray keys and their actions

TEST_F(TrayMenusTest, EachShortcutAndToggleDoesItsAction) {
    bar().start();
    struct Case {
        QString key;
        QString call; // expected in the providers' log
    };
    const QList<Case> cases = {
        {"shortcut:screenshot", "captureScreenshot"},
        {"shortcut:dictation", "toggleLocalDictation"},
        {"shortcut:clipboard", "toggleClipboardTrayPopup("},
        {"toggle:isolated", "setIsolatedAppsMode(true)"},
        {"toggle:composer", "stopComposerPanel"},
        {"toggle:sleepblocker", "requestSleepBlockerToggle(true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        features.calls().clear();
        components().trayArea.itemClicked(indexOf(c.key));
        EXPECT_FALSE(features.calls().filter(c.call).isEmpty()) << features.calls().join(", ").toStdString();
    }
    using K = Settings::Key;
    EXPECT_TRUE(settings.flag(K::isolatedAppsModeEnabled, false));
    EXPECT_FALSE(settings.flag(K::composerPanelEnabled, true));
    // The keep-awake feature stores its flag itself, once it has switched.
    EXPECT_FALSE(settings.flag(K::sleepBlockerEnabled, false));
    components().trayArea.itemClicked(indexOf("toggle:autoswitch"));
    EXPECT_FALSE(settings.flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_TRUE(components().trayArea.items()[indexOf("toggle:autoswitch")].tooltip.endsWith("— off"));
    // The Trash: the desktop's trash folder.
    components().trayArea.itemClicked(indexOf("shortcut:trash"));
    ASSERT_EQ(world.workspace->openedFiles.size(), 1);
    EXPECT_TRUE(world.workspace->openedFiles[0].endsWith("/Trash/files"));
}

TEST_F(TrayMenusTest, OwnIconSingleClickWaitsForTheDoubleClickIntervalDoubleClickOpensSettings) {
    world.workspace->launch(accessory(QCoreApplication::applicationPid(), "Tovrika", "/opt/Tovrika.app"));
    bar().start();
    const int own = int(keys().indexOf(QRegularExpression("app:.*")));
    ASSERT_GE(own, 0);
    EXPECT_FALSE(components().trayArea.items()[own].image.isNull()) << "its own drawn icon";
    // Single click: nothing until the interval is over, then the status menu is asked for.
    components().trayArea.itemClicked(own, 1);
    EXPECT_TRUE(components().trayArea.ownTrayMenuPending());
    scheduler().advance(0.2);
    EXPECT_TRUE(components().trayArea.ownTrayMenuPending());
    scheduler().advance(0.3);
    EXPECT_FALSE(components().trayArea.ownTrayMenuPending());
    EXPECT_FALSE(features.contains("openSettingsWindow"));
    // Double click: the settings window, and the pending menu of its first click is cancelled.
    components().trayArea.itemClicked(own, 1);
    components().trayArea.itemClicked(own, 2);
    EXPECT_FALSE(components().trayArea.ownTrayMenuPending());
    EXPECT_TRUE(features.contains("openSettingsWindow"));
    // Its entry in the hidden-icons pop-up does nothing.
    components().trayArea.openTrayApp(QCoreApplication::applicationPid());
    EXPECT_TRUE(items->pressedItems.isEmpty());
}

// While the suite's status item has a click of its own (a recording runs, and the item may lie
// under the bar), a click on the program's own icon is that click: it stops the recording and
// opens no menu, single or double. Once the item has none, the icon's menu comes back.
TEST_F(TrayMenusTest, OwnIconClickStopsARecordingAsTheStatusItemDoes) {
    struct StatusItemClick : ApplicationDelegate {
        bool recording = true;
        int taken = 0;
        bool takeStatusClick() override { return recording && ++taken; }
        QObject* statusMenuObject() const override { return const_cast<QObject*>(&menu); }
        QObject menu;
    } delegate;
    application.setDelegate(&delegate);
    world.workspace->launch(accessory(QCoreApplication::applicationPid(), "Tovrika", "/opt/Tovrika.app"));
    bar().start();
    const int own = int(keys().indexOf(QRegularExpression("app:.*")));
    ASSERT_GE(own, 0);
    components().trayArea.itemClicked(own, 1);
    EXPECT_EQ(delegate.taken, 1);
    EXPECT_FALSE(components().trayArea.ownTrayMenuPending());
    components().trayArea.itemClicked(own, 1);
    components().trayArea.itemClicked(own, 2);
    scheduler().advance(1);
    EXPECT_EQ(delegate.taken, 3);
    EXPECT_EQ(menus.shellMenus, 0);
    EXPECT_FALSE(features.contains("openSettingsWindow"));
    delegate.recording = false;
    components().trayArea.itemClicked(own, 1);
    scheduler().advance(1);
    EXPECT_EQ(menus.shellMenus, 1);
    application.setDelegate(nullptr);
}

TEST_F(TrayMenusTest, StatusItemProgramsAreMenuBarApplications) {
    items->add(statusItem(":1.5/StatusNotifierItem", 501, "Notes"));
    world.workspace->launch(accessory(10, "alpha", "/opt/Alpha.app"));
    bar().start();
    EXPECT_EQ(keys().filter(QRegularExpression("^app:")),
              (QStringList{"app:/opt/Alpha.app", "app:/opt/Notes/bin/notes"}));
    // The program's own status item is its own icon, not a second one.
    items->add(statusItem(":1.6/StatusNotifierItem", QCoreApplication::applicationPid(), "Self"));
    EXPECT_EQ(keys().filter(QRegularExpression("^app:")).size(), 2);
    // The item goes: so does the icon.
    items->remove(":1.5/StatusNotifierItem");
    EXPECT_EQ(keys().filter(QRegularExpression("^app:")), QStringList{"app:/opt/Alpha.app"});
    // The observer of a start leaves with its teardown.
    EXPECT_EQ(bar().registrations().statusItemObservers, 1);
    EXPECT_EQ(items->observerCount(), 1u);
    bar().teardown(false);
    EXPECT_EQ(bar().registrations().statusItemObservers, 0);
    EXPECT_EQ(items->observerCount(), 0u);
}

// ---------------------------------------------------------------- arrangement and hidden icons

TEST_F(TrayMenusTest, DraggingReordersInWholeSlotsAndTheEndSavesTheOrder) {
    bar().start();
    const QStringList before = keys();
    const int trash = indexOf("shortcut:trash");
    // Slot k's midpoint is at 1011 + 25 k: pointing between slots 1 and 2 puts the item at slot 2.
    components().trayArrangement.handleDrag(trash, QPointF(1040, 1060));
    EXPECT_EQ(menus.arrangement.indexOf(trash), 2);
    components().trayArrangement.handleDrag(trash, QPointF(1041, 1060)); // same slot: no move
    components().trayArrangement.finishDrag(trash, QPointF(1040, 1060));
    const QStringList saved = list("trayIconOrder");
    ASSERT_EQ(saved.size(), before.size());
    EXPECT_EQ(saved.indexOf("shortcut:trash"), 2);
    EXPECT_EQ(keys().indexOf("shortcut:trash"), 2);
    // The calculator dragged away comes back right after downloads at the rebuild.
    const int calculator = indexOf("shortcut:calculator");
    components().trayArrangement.handleDrag(calculator, QPointF(1300, 1060));
    components().trayArrangement.finishDrag(calculator, QPointF(1300, 1060));
    EXPECT_EQ(keys().indexOf("shortcut:calculator"), keys().indexOf("shortcut:downloads") + 1);
}

TEST_F(TrayMenusTest, DropOnTheChevronHidesApplicationsOnly) {
    QTemporaryDir dir;
    const QString real = dir.filePath("Real.app");
    QDir().mkpath(real);
    QFile::link(real, dir.filePath("Link.app"));
    world.workspace->launch(accessory(10, "Real", real));
    bar().start();
    const int chevronSlot = int(menus.arrangement.indexOf(indexOf("chevron")));
    const QPointF chevronCentre(1000 + 25 * chevronSlot + 11, 1060);
    // A shortcut dropped there only saves the order.
    components().trayArrangement.finishDrag(indexOf("shortcut:trash"), chevronCentre);
    EXPECT_TRUE(list("taskbarHiddenTrayApps").isEmpty());
    EXPECT_FALSE(list("trayIconOrder").isEmpty());
    // An application dropped 9 points above the chevron is hidden; its link already listed counts.
    setList("taskbarHiddenTrayApps", {dir.filePath("Link.app")});
    components().trayArrangement.restoreIcon(QString("/nothing"));
    setList("taskbarHiddenTrayApps", {});
    components().trayArea.rebuild();
    const int app = int(keys().indexOf("app:" + taskbar::resolvedPath(real)));
    ASSERT_GE(app, 0);
    components().trayArrangement.finishDrag(app, chevronCentre - QPointF(0, 20));
    EXPECT_EQ(list("taskbarHiddenTrayApps"), QStringList{real});
    EXPECT_EQ(keys().indexOf("app:" + taskbar::resolvedPath(real)), -1);
    // Dropped 5 points beside it: not a hide.
    setList("taskbarHiddenTrayApps", {});
    components().trayArea.rebuild();
    components().trayArrangement.finishDrag(int(keys().indexOf("app:" + taskbar::resolvedPath(real))),
                                            chevronCentre + QPointF(16, 0));
    EXPECT_TRUE(list("taskbarHiddenTrayApps").isEmpty());
}

TEST_F(TrayMenusTest, HideIconOnAHandAddedApplicationRemovesItFromTheTray) {
    // A hand-added regular application: taken off the extras, not listed as hidden.
    auto regular = accessory(14, "Extra", "/opt/Extra.app");
    regular.activationPolicy = platform::ActivationPolicy::Regular;
    world.workspace->launch(regular);
    // A hand-added accessory that would qualify anyway (it has an icon of its own).
    world.workspace->launch(accessory(15, "Helper", "/opt/Helper.app"));
    setList("taskbarTrayExtraApps", {"/opt/Extra.app", "/opt/Helper.app"});
    bar().start();
    ASSERT_GE(indexOf("app:/opt/Extra.app"), 0);
    const auto& menu = *components().trayArea.items()[indexOf("app:/opt/Helper.app")].menu;
    ASSERT_EQ(menu.titles(), QStringList{"Hide icon"});
    menu.entries[0].action(menu.entries[0].representedObject);
    EXPECT_EQ(list("taskbarTrayExtraApps"), QStringList{"/opt/Extra.app"});
    EXPECT_EQ(indexOf("app:/opt/Helper.app"), -1) << "Hide icon must hide";
    EXPECT_EQ(list("taskbarHiddenTrayApps"), QStringList{"/opt/Helper.app"});
    components().trayArrangement.hideIcon(QString("/opt/Extra.app"));
    EXPECT_EQ(indexOf("app:/opt/Extra.app"), -1);
    EXPECT_EQ(list("taskbarHiddenTrayApps"), QStringList{"/opt/Helper.app"}) << "a regular one is not listed";
    // Hiding a path already listed exactly changes nothing; a wrong type does nothing.
    const int rebuilds = int(view.tray.size());
    components().trayArrangement.hideIcon(QString("/opt/Helper.app"));
    components().trayArrangement.hideIcon(42);
    EXPECT_EQ(list("taskbarHiddenTrayApps"), QStringList{"/opt/Helper.app"});
    EXPECT_EQ(int(view.tray.size()), rebuilds);
}

TEST_F(TrayMenusTest, ChevronPopUpListsRunningHiddenApplicationsWithRestoreAlternates) {
    world.workspace->launch(accessory(10, "Zeta", "/opt/Zeta.app"));
    world.workspace->launch(accessory(11, "Alpha", "/opt/Alpha.app"));
    bar().start();
    components().trayArea.itemClicked(indexOf("chevron"));
    EXPECT_EQ(lastMenu().titles(), QStringList{"No hidden icons"});
    EXPECT_FALSE(lastMenu().entries[0].enabled);
    // A program with only a status item is hidden by its executable.
    items->add(statusItem(":1.5/item", 501, "Notes"), {"New note"});
    setList("taskbarHiddenTrayApps",
            {"/opt/Zeta.app", "/opt/Gone.app", "/opt/Alpha.app", "/opt/Notes/bin/notes"});
    components().trayArea.rebuild();
    EXPECT_TRUE(keys().filter(QRegularExpression("^app:")).isEmpty());
    components().trayArea.itemClicked(indexOf("chevron"));
    EXPECT_EQ(std::get<0>(menus.shown.last()), indexOf("chevron"));
    EXPECT_EQ(std::get<2>(menus.shown.last()), 6);
    EXPECT_EQ(lastMenu().titles(), (QStringList{"Alpha", "↩ Alpha", "Notes", "↩ Notes", "Zeta", "↩ Zeta", "-",
                                                "Hold Alt to return an icon to the taskbar"}));
    // Its plain entry presses its status item.
    pick("Notes");
    scheduler().advance(0.1);
    EXPECT_EQ(items->pressedItems, QStringList{":1.5/item"});
    EXPECT_TRUE(lastMenu().entries[1].alternate);
    EXPECT_EQ(lastMenu().entries[0].representedObject, QVariant(qint64(11)));
    pick("↩ Zeta");
    EXPECT_EQ(list("taskbarHiddenTrayApps"),
              (QStringList{"/opt/Gone.app", "/opt/Alpha.app", "/opt/Notes/bin/notes"}));
    EXPECT_GE(indexOf("app:/opt/Zeta.app"), 0);
    // Its plain entry brings a program without status item forward.
    components().trayArea.itemClicked(indexOf("chevron"));
    pick("Alpha");
    EXPECT_TRUE(world.workspace->find(11)->active);
}

// ---------------------------------------------------------------- mirrored menus

TEST_F(TrayMenusTest, FirstClickPressesTheStatusItemAndRecordsItsMenuOnTime) {
    items->add(statusItem(":1.5/item", 501, "Notes"), {"New note", "", "Quit"});
    bar().start();
    const int icon = int(keys().indexOf(QRegularExpression("^app:.*notes$")));
    ASSERT_GE(icon, 0);
    components().trayArea.itemClicked(icon);
    scheduler().advance(0.07);
    EXPECT_TRUE(items->pressedItems.isEmpty()) << "pressed 0.08 s after the click";
    scheduler().advance(0.02);
    EXPECT_EQ(items->pressedItems, QStringList{":1.5/item"});
    scheduler().advance(0.23);
    EXPECT_TRUE(components().menuBarMenus.mirrored().isEmpty()) << "read 0.25 s after the press";
    scheduler().advance(0.03);
    ASSERT_TRUE(components().menuBarMenus.mirrored().contains(501));
    EXPECT_EQ(components().menuBarMenus.mirrored()[501].titles, (QStringList{"New note", "", "Quit"}));
    // The second click shows the mirror at the icon and presses nothing.
    items->closeMenus();
    components().trayArea.itemClicked(icon);
    scheduler().advance(1);
    EXPECT_EQ(items->pressedItems.size(), 1);
    ASSERT_EQ(menus.shown.size(), 1);
    EXPECT_EQ(std::get<0>(menus.shown.last()), icon);
    EXPECT_EQ(std::get<2>(menus.shown.last()), 4);
    EXPECT_EQ(lastMenu().titles(), (QStringList{"New note", "-", "Quit"}));
    // Picking "Quit" presses the real menu again, then 0.15 s later its entry at index 2.
    pick("Quit");
    EXPECT_EQ(items->pressedItems.size(), 2);
    scheduler().advance(0.14);
    EXPECT_TRUE(items->pressedEntries.isEmpty());
    scheduler().advance(0.02);
    EXPECT_EQ(items->pressedEntries, (QList<std::pair<QString, QString>>{{":1.5/item", "Quit"}}));
}

TEST_F(TrayMenusTest, AMenuThatIsOnlyReadShowsAtTheIconOnTheFirstClickWhenItsReadAnswers) {
    items->setReadsLate(true);
    items->add(statusItem(":1.5/item", 501, "Notes"), {"New note", "", "Quit"});
    bar().start();
    EXPECT_EQ(items->menuObserverCount(), 1u);
    const int icon = int(keys().indexOf(QRegularExpression("^app:.*notes$")));
    ASSERT_GE(icon, 0);
    components().trayArea.itemClicked(icon);
    scheduler().advance(0.09);
    EXPECT_EQ(items->pressedItems, QStringList{":1.5/item"});
    // However late the read answers, the one click shows the menu then, and not before.
    scheduler().advance(5);
    EXPECT_TRUE(menus.shown.isEmpty());
    items->finishRead(":1.5/item");
    ASSERT_EQ(menus.shown.size(), 1);
    EXPECT_EQ(std::get<0>(menus.shown.last()), icon);
    EXPECT_EQ(std::get<2>(menus.shown.last()), 4);
    EXPECT_EQ(lastMenu().titles(), (QStringList{"New note", "-", "Quit"}));
    EXPECT_EQ(items->pressedItems.size(), 1);
    // A pick reads the menu afresh and presses the entry once that read has answered.
    pick("Quit");
    EXPECT_EQ(items->pressedItems.size(), 2);
    scheduler().advance(5);
    EXPECT_TRUE(items->pressedEntries.isEmpty());
    items->finishRead(":1.5/item");
    EXPECT_EQ(items->pressedEntries, (QList<std::pair<QString, QString>>{{":1.5/item", "Quit"}}));
    // A read no click waits for shows nothing.
    items->pressItem(":1.5/item");
    items->finishRead(":1.5/item");
    EXPECT_EQ(menus.shown.size(), 1);
    // Nor does one that answers after the bar went away.
    components().menuBarMenus.forget(501);
    components().trayArea.itemClicked(icon);
    scheduler().advance(0.09);
    EXPECT_EQ(items->pressedItems.size(), 4);
    bar().teardown(false);
    EXPECT_EQ(items->menuObserverCount(), 0u);
    items->finishRead(":1.5/item");
    EXPECT_EQ(menus.shown.size(), 1);
}

TEST_F(TrayMenusTest, AChangedMenuIsNotPressedByPosition) {
    items->add(statusItem(":1.5/item", 501, "Notes"), {"New note", "Sync", "Quit"});
    bar().start();
    components().menuBarMenus.pressStatusItem(501);
    scheduler().advance(0.5);
    ASSERT_TRUE(components().menuBarMenus.mirrored().contains(501));
    components().trayArea.itemClicked(int(keys().indexOf(QRegularExpression("^app:.*notes$"))));
    // The program drops "Sync": "Quit" moves up, and "Sync"'s old place now holds "Quit".
    items->setMenu(":1.5/item", {"New note", "Quit"});
    pick("Sync");
    scheduler().advance(0.2);
    EXPECT_TRUE(items->pressedEntries.isEmpty()) << "never the entry that took its place";
    EXPECT_EQ(components().menuBarMenus.mirrored()[501].titles, (QStringList{"New note", "Quit"}))
        << "recorded anew";
    // The last entry of a shorter menu presses nothing either.
    items->setMenu(":1.5/item", {"New note"});
    pick("Quit");
    scheduler().advance(0.2);
    EXPECT_TRUE(items->pressedEntries.isEmpty());
    // Represented objects of another shape do nothing.
    for (const QVariant& bad : {QVariant(), QVariant(QString("x")), QVariant(QVariantMap{{"pid", 501}}),
                                QVariant(QVariantMap{{"pid", "501"}, {"index", 0}, {"title", "New note"}})})
        components().menuBarMenus.mirroredMenuPicked(bad);
    scheduler().advance(0.2);
    EXPECT_TRUE(items->pressedEntries.isEmpty());
}

TEST_F(TrayMenusTest, AMirrorIsDroppedWhenItsProgramGoesSoAReusedPidNeverSeesIt) {
    items->add(statusItem(":1.5/item", 501, "Notes"), {"New note", "Quit"});
    bar().start();
    components().menuBarMenus.pressStatusItem(501);
    scheduler().advance(0.5);
    ASSERT_TRUE(components().menuBarMenus.mirrored().contains(501));
    const int icon = int(keys().indexOf(QRegularExpression("^app:.*notes$")));
    components().trayArea.itemClicked(icon);
    const TrayMenu stale = lastMenu();
    // Its item goes (the program quit) and another program gets the same process id.
    items->remove(":1.5/item");
    EXPECT_FALSE(components().menuBarMenus.mirrored().contains(501));
    items->add(statusItem(":1.9/item", 501, "Mail"), {"Compose", "Quit"});
    // A pick from the old mirror, still open, presses nothing of the new program.
    stale.entries[1].action(stale.entries[1].representedObject);
    scheduler().advance(0.5);
    EXPECT_TRUE(items->pressedEntries.isEmpty());
    EXPECT_EQ(items->pressedItems, QStringList{":1.5/item"});
    // A click on the new program's icon presses its own item, never shows the old mirror.
    menus.shown.clear();
    components().trayArea.itemClicked(int(keys().indexOf(QRegularExpression("^app:.*mail$"))));
    scheduler().advance(0.5);
    EXPECT_TRUE(menus.shown.isEmpty());
    EXPECT_EQ(items->pressedItems.last(), ":1.9/item");
    EXPECT_EQ(components().menuBarMenus.mirrored()[501].titles, (QStringList{"Compose", "Quit"}));
    // A workspace application's quit drops its mirror too.
    world.workspace->launch(accessory(501, "Mail", "/opt/Mail.app"));
    world.workspace->terminate(501);
    EXPECT_FALSE(components().menuBarMenus.mirrored().contains(501));
}

TEST_F(TrayMenusTest, WithoutStatusItemAClickBringsTheApplicationForward) {
    world.workspace->launch(accessory(10, "Alpha", "/opt/Alpha.app"));
    bar().start();
    components().trayArea.itemClicked(indexOf("app:/opt/Alpha.app"));
    EXPECT_TRUE(world.workspace->find(10)->active);
    EXPECT_TRUE(items->pressedItems.isEmpty());
}

// ---------------------------------------------------------------- the VPN client's menus

class VpnMenusTest : public TrayMenusTest {
protected:
    void SetUp() override {
        TrayMenusTest::SetUp();
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        QDir().mkpath(dir);
        QFile f(dir + "/dud.avodirizuzezara.vov.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Ostrevan Connect\nExec=true\n");
        f.close();
        world.workspace->launch(runningApp(777, Tray::bundleIdentifier));
        world.distributed->owners[Tray::bundleIdentifier] = ":1.42";
        bar().start();
    }
    void state(const QVariantList& slots, const QString& vpn) {
        world.distributed->postAs(":1.42", Tray::stateName,
                                  {{"enabled", true}, {"vpnStatus", vpn}, {"slots", slots}});
    }
    QList<QVariantMap> commands() const {
        QList<QVariantMap> out;
        for (const auto& p : world.distributed->posted)
            if (p.name == Tray::commandName) out << p.userInfo;
        return out;
    }
};

TEST_F(VpnMenusTest, MenusFollowTheSlotState) {
    state({QVariantMap{{"clientId", "a1"}, {"vpnOwner", true}, {"fsRunning", true}, {"fsRemote", true}},
           QVariantMap{{"clientId", "b2"}, {"vpnOwner", false}}},
          "connected");
    EXPECT_EQ(keys().filter("nc:"), (QStringList{"nc:vpn:a1", "nc:cloud:a1", "nc:vpn:b2", "nc:cloud:b2"}));
    auto menuOf = [&](const QString& key) { return *components().trayArea.items()[indexOf(key)].menu; };
    EXPECT_EQ(menuOf("nc:vpn:a1").titles(), (QStringList{"Turn VPN off", "-", "Open Ostrevan Connect",
                                                         "Change server", "Repair internet"}));
    EXPECT_EQ(menuOf("nc:vpn:b2").titles()[0], "Turn VPN on") << "the VPN runs under another account";
    EXPECT_EQ(menuOf("nc:cloud:a1").titles(),
              (QStringList{"Open My folder", "Open Ostrevan Connect", "Stop sharing on the network",
                           "Stop sharing over the internet"}));
    const TrayMenu cloudB = menuOf("nc:cloud:b2");
    EXPECT_EQ(cloudB.titles()[2], "Share on the network");
    EXPECT_EQ(cloudB.entries[3].title, "Share over the internet");
    EXPECT_FALSE(cloudB.entries[3].enabled) << "only while shared on the network";
    // Each entry sends its command with the slot's client id, to the client alone.
    struct Case {
        QString key, title, action, target;
    };
    for (const Case& c : QList<Case>{{"nc:vpn:a1", "Turn VPN off", "toggleVpn", ""},
                                     {"nc:vpn:b2", "Change server", "changeServer", ""},
                                     {"nc:vpn:a1", "Repair internet", "repair", ""},
                                     {"nc:cloud:b2", "Open My folder", "openApp", "folder"},
                                     {"nc:cloud:a1", "Open Ostrevan Connect", "openApp", ""},
                                     {"nc:cloud:a1", "Stop sharing on the network", "fsToggle", ""},
                                     {"nc:cloud:a1", "Stop sharing over the internet", "remoteToggle", ""}}) {
        SCOPED_TRACE(c.title.toStdString());
        components().trayArea.itemContextMenu(indexOf(c.key));
        pick(c.title);
        ASSERT_FALSE(commands().isEmpty());
        EXPECT_EQ(
            commands().last(),
            (QVariantMap{{"action", c.action}, {"clientId", c.key.section(':', 2)}, {"target", c.target}}));
    }
    EXPECT_EQ(VpnTrayMenus::slotOf(42), QString());
}

TEST_F(VpnMenusTest, SingleClickOpensTheMenuAfterTheIntervalDoubleClickOpensTheClient) {
    state({QVariantMap{{"clientId", "a1"}, {"vpnOwner", true}}}, "connected");
    const int vpn = indexOf("nc:vpn:a1"), cloud = indexOf("nc:cloud:a1");
    components().trayArea.itemClicked(vpn, 1);
    scheduler().advance(0.3);
    EXPECT_TRUE(menus.shown.isEmpty());
    scheduler().advance(0.2);
    ASSERT_EQ(menus.shown.size(), 1);
    EXPECT_EQ(lastMenu().titles()[0], "Turn VPN off");
    // A double click on the cloud: "openApp" to the folder, no menu.
    components().trayArea.itemClicked(cloud, 1);
    components().trayArea.itemClicked(cloud, 2);
    scheduler().advance(1);
    EXPECT_EQ(menus.shown.size(), 1);
    EXPECT_EQ(commands().last(),
              (QVariantMap{{"action", "openApp"}, {"clientId", "a1"}, {"target", "folder"}}));
    components().trayArea.itemClicked(vpn, 2);
    EXPECT_EQ(commands().last(), (QVariantMap{{"action", "openApp"}, {"clientId", "a1"}, {"target", ""}}));
    EXPECT_FALSE(components().vpnTrayMenus.clickPending());
}

} // namespace
} // namespace tovrika::test
