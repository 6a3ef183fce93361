// Application buttons beyond the row: the context menu's shapes and commands, pinning and
// unpinning (persisted), drop refusals, and the reorder rules of a drag.
#include "TaskbarFixture.h"
#include "platform/sim/SimEventTaps.h"
#include "taskbar/ButtonDrag.h"
#include "taskbar/TaskbarModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

using taskbar::DragSlot;

class AppButtonsTest : public TaskbarFixture {
protected:
    QStringList pinned() const {
        QStringList out;
        for (const QVariant& v : world.defaults->object("taskbarPinnedApps").toList())
            out << v.toString();
        return out;
    }
    // The menu as text: titles, "-" for separators, "[diamond]" after an image.
    static QString menuText(const QList<AppMenuItem>& menu) {
        QStringList out;
        for (const auto& item : menu)
            out << (item.separator ? QStringLiteral("-")
                                   : item.title + (item.image.isEmpty() ? "" : "[" + item.image + "]"));
        return out.join(", ");
    }
    // The row's slots as the bar would lay them out: h − 8 wide buttons and a 1-point separator,
    // 4 points apart.
    QList<DragSlot> slotsOfRow() const {
        QList<DragSlot> out;
        double x = 0;
        for (const auto& e : components().appRow.entries()) {
            DragSlot s;
            s.separator = e.separator;
            s.pinned = e.button.isPinnedSection;
            s.path = e.button.bundlePath;
            s.pid = e.button.pid;
            s.left = x;
            s.width = e.separator ? 1 : bar().height() - 8;
            x += s.width + 4;
            out.append(s);
        }
        return out;
    }
};

TEST_F(AppButtonsTest, TheMenuShapeFollowsWhatTheButtonStandsFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Mail.app");
    const QString mail = dir.filePath("Mail.app"), link = dir.filePath("LinkToMail.app");
    ASSERT_TRUE(QFile::link(mail, link));
    auto& windows = *world.windowSystem.windows;

    world.workspace->launch(app(1, "Mail", mail));
    windows.open(1, "Mail", "Inbox", QRectF(0, 0, 400, 300));
    const auto untitled = windows.open(1, "Mail", "", QRectF(0, 0, 400, 300));
    const auto minimized = windows.open(1, "Mail", "Draft", QRectF(0, 0, 400, 300));
    windows.find(minimized)->element.minimized = true;
    const auto dialog = windows.open(1, "Mail", "Settings", QRectF(0, 0, 200, 100));
    windows.find(dialog)->element.standard = false;
    auto nameless = app(2, "", "");
    world.workspace->launch(nameless);
    windows.open(2, "", "", QRectF(0, 0, 100, 100));
    world.workspace->launch(app(3, "Tool", ""));
    bar().start();
    const auto runningMail = *world.workspace->find(1);

    struct Case {
        const char* what;
        QString path;
        std::optional<platform::RunningApplication> app;
        QStringList pins, trayExtras;
        QString menu;
    };
    const QList<Case> cases = {
        {"running, windows front to back, not pinned",
         mail,
         runningMail,
         {},
         {},
         "Draft[diamond], Mail, Inbox, -, New window, -, Pin to taskbar, Show in tray near clock, -, "
         "Show in file manager, Hide, Quit"},
        {"pinned and in the tray through a link",
         mail,
         runningMail,
         {link},
         {link},
         "Draft[diamond], Mail, Inbox, -, New window, -, Unpin from taskbar, Remove from tray, -, "
         "Show in file manager, Hide, Quit"},
        {"pinned, not running",
         mail,
         std::nullopt,
         {mail},
         {},
         "Unpin from taskbar, -, Show in file manager"},
        {"running without a path or windows: two separators",
         "",
         *world.workspace->find(3),
         {},
         {},
         "New window, -, -, Hide, Quit"},
        {"a window with no title of a nameless application",
         "",
         *world.workspace->find(2),
         {},
         {},
         "—, -, New window, -, -, Hide, Quit"},
        {"neither path nor application: empty", "", std::nullopt, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pin(c.pins);
        QVariantList extras;
        for (const auto& p : c.trayExtras)
            extras << p;
        world.defaults->set("taskbarTrayExtraApps", extras);
        EXPECT_EQ(menuText(components().appRow.makeContextMenu(c.path, c.app)), c.menu);
    }

    // Items carry their data: the window, the process, the path as given.
    pin({});
    const auto menu = components().appRow.makeContextMenu(mail, runningMail);
    EXPECT_EQ(menu[0].action, "focusWindowFromMenu:");
    EXPECT_EQ(menu[0].representedObject.value<AXWindowMenuRef>(), (AXWindowMenuRef{1, minimized}));
    EXPECT_EQ(menu[1].representedObject.value<AXWindowMenuRef>(), (AXWindowMenuRef{1, untitled}));
    EXPECT_EQ(menu[4].action, "newWindowFromMenu:");
    EXPECT_EQ(menu[4].representedObject, QVariant(qint64(1)));
    EXPECT_EQ(menu[6].action, "pinApp:");
    EXPECT_EQ(menu[6].representedObject, QVariant(mail));
    EXPECT_EQ(menu[11].action, "quitApp:");

    // The button's provider looks its process up again: once it quit, the path's menu only.
    EXPECT_EQ(menuText(components().appRow.contextMenuFor(mail, 1)).left(5), "Draft");
    world.workspace->terminate(1);
    EXPECT_EQ(menuText(components().appRow.contextMenuFor(mail, 1)),
              "Pin to taskbar, -, Show in file manager");
}

TEST_F(AppButtonsTest, WindowNewWindowHideAndQuitCommands) {
    auto taps = std::make_shared<platform::sim::SimEventTaps>(world);
    platform::services().install<platform::EventTaps>(taps);
    auto& windows = *world.windowSystem.windows;
    world.workspace->launch(app(1, "Mail", "/Apps/Mail.app"));
    world.workspace->launch(app(2, "Notes", "/Apps/Notes.app"));
    const auto draft = windows.open(1, "Mail", "Draft", QRectF(0, 0, 400, 300));
    windows.open(2, "Notes", "Note", QRectF(0, 0, 400, 300));
    windows.find(draft)->element.minimized = true;
    world.workspace->hide(1);
    bar().start();

    // A minimized window's entry restores, unhides and raises it.
    components().appRow.performMenuAction("focusWindowFromMenu:",
                                          QVariant::fromValue(AXWindowMenuRef{1, draft}));
    EXPECT_FALSE(windows.find(draft)->element.minimized);
    EXPECT_FALSE(world.workspace->find(1)->hidden);
    EXPECT_TRUE(world.workspace->find(1)->active);
    EXPECT_EQ(windows.table.first().element.number, draft);

    // "New window" on a hidden application: unhidden and active now, Command-N a quarter second later.
    world.workspace->activate(2);
    world.workspace->hide(1);
    components().appRow.performMenuAction("newWindowFromMenu:", QVariant(qint64(1)));
    EXPECT_TRUE(world.workspace->find(1)->active);
    EXPECT_FALSE(world.workspace->find(1)->hidden);
    scheduler().advance(0.24);
    EXPECT_TRUE(taps->posted.isEmpty());
    scheduler().advance(0.01);
    ASSERT_EQ(taps->posted.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(taps->posted[i].keyCode(), 45);
        EXPECT_EQ(taps->posted[i].flags(), platform::EventFlags::Command);
    }
    EXPECT_TRUE(taps->posted[0].isKeyDown());
    EXPECT_EQ(taps->posted[1].type(), platform::EventType::KeyUp);

    // Wrong kinds of data and ended processes do nothing.
    components().appRow.performMenuAction("hideAppFromMenu:", QVariant(QStringLiteral("1")));
    components().appRow.performMenuAction("quitApp:", QVariant(qint64(99)));
    components().appRow.performMenuAction("focusWindowFromMenu:", QVariant(qint64(1)));
    components().appRow.performMenuAction("pinApp:", QVariant(qint64(1)));
    components().appRow.performMenuAction("revealInFinder:", QVariant());
    EXPECT_FALSE(world.workspace->find(1)->hidden);
    EXPECT_FALSE(world.defaults->object("taskbarPinnedApps").isValid());
    EXPECT_TRUE(world.workspace->revealed.isEmpty());

    components().appRow.performMenuAction("revealInFinder:", QVariant(QStringLiteral("/Apps/Mail.app")));
    EXPECT_EQ(world.workspace->revealed, QStringList{"/Apps/Mail.app"});
    components().appRow.performMenuAction("hideAppFromMenu:", QVariant(qint64(1)));
    EXPECT_TRUE(world.workspace->find(1)->hidden);
    components().appRow.performMenuAction("quitApp:", QVariant(qint64(2)));
    EXPECT_EQ(rowText(), "Mail");
}

TEST_F(AppButtonsTest, PinAndUnpinArePersistedAndMoveTheButton) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"Mail.app", "Notes.app", "Web.app"})
        QDir(dir.path()).mkpath(name);
    const QString mail = dir.filePath("Mail.app"), notes = dir.filePath("Notes.app");
    const QString web = dir.filePath("Web.app"), link = dir.filePath("LinkToMail.app");
    ASSERT_TRUE(QFile::link(mail, link));
    world.workspace->launch(app(1, "Mail", mail));
    world.workspace->launch(app(2, "Notes", notes));
    pin({web});
    bar().start();
    ASSERT_EQ(rowText(), "Web* | Mail Notes");

    components().appRow.performMenuAction("pinApp:", notes); // at the end of the pinned group
    EXPECT_EQ(rowText(), "Web* Notes | Mail");
    components().appRow.performMenuAction("pinApp:", notes); // exactly there already: nothing
    EXPECT_EQ(pinned(), (QStringList{web, notes}));

    // Unpinning removes every entry that reaches the same bundle.
    pin({link, web, mail});
    components().appRow.rebuild();
    EXPECT_EQ(rowText(), "Mail Web* Mail | Notes");
    components().appRow.performMenuAction("unpinApp:", mail);
    EXPECT_EQ(pinned(), (QStringList{web}));
    EXPECT_EQ(rowText(), "Web* | Mail Notes");
    components().appRow.performMenuAction("unpinApp:", web); // not running: the button goes away
    EXPECT_EQ(rowText(), "Mail Notes");
    // The list is written even when nothing was removed.
    components().appRow.performMenuAction("unpinApp:", web);
    EXPECT_EQ(world.defaults->object("taskbarPinnedApps"), QVariant(QVariantList{}));

    // Pins outlive the bar.
    components().appRow.performMenuAction("pinApp:", notes);
    bar().teardown(false);
    bar().start();
    EXPECT_EQ(rowText(), "Notes | Mail");
}

TEST_F(AppButtonsTest, APinnedDesktopEntryThatIsNotRunningShowsItsNameAndIcon) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile entry(dir.filePath("org.example.Web.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Web Browser\nIcon=web-browser\nExec=web %u\n");
    entry.close();
    platform::InstalledApplication web;
    web.reference = entry.fileName();
    web.id = "org.example.Web";
    web.name = "Web Browser";
    web.icon = "web-browser";
    web.application = true;
    world.applications->add(dir.path(), web);
    pin({entry.fileName(), dir.filePath("Gone.app")});
    bar().start();
    EXPECT_EQ(rowText(), "Web Browser* Gone*");
    EXPECT_EQ(components().appRow.entries()[0].button.iconName, "web-browser");
    EXPECT_EQ(components().appRow.entries()[0].button.bundlePath, entry.fileName());
}

TEST_F(AppButtonsTest, ASecondInstanceOfAPinnedApplicationKeepsItsOwnButton) {
    pin({"/Apps/Mail.app"});
    world.workspace->launch(app(1, "Mail", "/Apps/Mail.app"));
    world.workspace->launch(app(2, "Notes", "/Apps/Notes.app"));
    world.workspace->launch(app(3, "Mail", "/Apps/Mail.app"));
    bar().start();
    EXPECT_EQ(rowText(), "Mail | Notes Mail");
    EXPECT_EQ(components().appRow.entries()[0].button.pid, 1);
    EXPECT_EQ(components().appRow.entries()[3].button.pid, 3);
    EXPECT_FALSE(components().appRow.entries()[3].button.isPinnedSection);
    // When the first one quits, the pinned button takes the other instance.
    world.workspace->terminate(1);
    EXPECT_EQ(rowText(), "Mail | Notes");
    EXPECT_EQ(components().appRow.entries()[0].button.pid, 3);
}

TEST_F(AppButtonsTest, DropsPinOnlyApplications) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Mail.app");
    const QString mail = dir.filePath("Mail.app"), link = dir.filePath("LinkToMail.app");
    ASSERT_TRUE(QFile::link(mail, link));
    pin({link});
    bar().start();

    struct Case {
        QString path;
        bool accepted;
        QStringList pins;
    };
    const QList<Case> cases = {
        {"/home/me/Documents", false, {link}},
        {"/home/me/notes.txt", false, {link}},
        {"/Apps/Shout.APP", false, {link}},
        {"/Apps/app", false, {link}},
        {mail, true, {link}}, // pinned already, through the link
        {"/Apps/Notes.app", true, {link, "/Apps/Notes.app"}},
        {"/usr/share/applications/org.example.Web.desktop",
         true,
         {link, "/Apps/Notes.app", "/usr/share/applications/org.example.Web.desktop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(components().appRow.pinAppByPath(c.path), c.accepted);
        EXPECT_EQ(pinned(), c.pins);
    }

    // What a drag over the bar carries: the first application among the files.
    auto file = [](const QString& p) { return QUrl::fromLocalFile(p); };
    struct DropCase {
        QList<QUrl> urls;
        QString path;
    };
    const QList<DropCase> drops = {
        {{file("/home/me/Documents/"), file("/home/me/a.txt"), file("/Apps/Shout.APP")}, ""},
        {{file("/home/me/a.txt"), file("/Apps/Notes.app/"), file("/Apps/Mail.app")}, "/Apps/Notes.app"},
        {{QUrl("https://example.org/Web.app"), file("/Apps/Mail.app")}, "/Apps/Mail.app"},
        {{file("/usr/share/applications/x.desktop")}, "/usr/share/applications/x.desktop"},
        {{}, ""},
    };
    for (const DropCase& d : drops)
        EXPECT_EQ(taskbar::droppedAppPath(d.urls), d.path);
}

// Slots of "P" (pinned), "R" (running) and "|" (separator), h − 8 = 32 wide, 4 apart.
QList<DragSlot> slotsOf(const QString& layout) {
    QList<DragSlot> out;
    double x = 0;
    int n = 0;
    for (const QString& part : layout.split(' ', Qt::SkipEmptyParts)) {
        DragSlot s;
        s.separator = part == "|";
        s.pinned = part.startsWith('P');
        s.width = s.separator ? 1 : 32;
        s.left = x;
        if (!s.separator) {
            s.path = "/Apps/" + part + ".app";
            if (part.startsWith('R') || part.contains('+')) s.pid = 100 + n;
        }
        ++n;
        x += s.width + 4;
        out.append(s);
    }
    return out;
}

TEST(ButtonDragRules, TheDraggedButtonMovesWithinItsGroup) {
    // Centres: P0 16, P1 52, | 72.5, R3 93, R4 129, R5 165.
    const auto stack = slotsOf("P0 P1 | R3 R4 R5");
    struct Case {
        int dragged;
        double x;
        std::optional<int> target;
    };
    const QList<Case> cases = {
        {3, 100, std::nullopt}, // still before R4's centre
        {3, 129, std::nullopt}, // a centre equal to x is not left of it
        {3, 130, 4},            // past R4: just before R5
        {3, 500, 5},            // beyond the last: last of the group
        {5, 0, 3},              // to the front of the running group, never into the pinned one
        {0, 500, 1},            // a pinned button stays before the separator
        {1, -40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dragged " << c.dragged << " to " << c.x);
        EXPECT_EQ(taskbar::dragTargetIndex(stack, c.dragged, c.x), c.target);
    }
    EXPECT_EQ(taskbar::dragTargetIndex(slotsOf("R0"), 0, 300), std::nullopt) << "alone in its group";
    EXPECT_EQ(taskbar::dragTargetIndex(stack, 2, 300), std::nullopt) << "the separator is no button";
}

TEST(ButtonDragRules, TheEndOfADragPinsOverThePinnedGroupAndKeepsTheRunningOrder) {
    const auto resolve = [](const QString& p) { return p; };
    // Pinned right edge 68; one button width (32) further is the limit: 100.
    const auto stack = slotsOf("P0+ P1 | R3 R4");
    struct Case {
        const char* what;
        QList<DragSlot> stack;
        int dragged;
        double x;
        QStringList pinned;
    };
    const QList<Case> cases = {
        {"dropped between the pinned ones", stack, 3, 40, {"/Apps/P0+.app", "/Apps/R3.app", "/Apps/P1.app"}},
        {"at the limit", stack, 4, 100, {"/Apps/P0+.app", "/Apps/P1.app", "/Apps/R4.app"}},
        {"past the limit: only reordered", stack, 4, 100.5, {"/Apps/P0+.app", "/Apps/P1.app"}},
        {"a pinned button dragged anywhere stays pinned", stack, 0, 400, {"/Apps/P0+.app", "/Apps/P1.app"}},
        {"no pins, no separator: within 2.5 widths of the left edge",
         slotsOf("R0 R1"),
         1,
         80,
         {"/Apps/R1.app"}},
        {"no pins, no separator: beyond", slotsOf("R0 R1"), 1, 80.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(taskbar::finishDrag(c.stack, c.dragged, c.x, 40, resolve).pinned, c.pinned);
    }
    // A running button whose application is pinned already (a second instance) is not pinned twice.
    auto twin = slotsOf("P0 | R1");
    twin[2].path = "/Apps/P0.app";
    EXPECT_EQ(taskbar::finishDrag(twin, 2, 10, 40, resolve).pinned, QStringList{"/Apps/P0.app"});
    // The running order is the buttons' order, pinned running ones included.
    EXPECT_EQ(taskbar::finishDrag(stack, 3, 400, 40, resolve).knownOrder, (QList<qint64>{100, 103, 104}));
}

TEST_F(AppButtonsTest, FinishingADragStoresThePinsAndTheRunningOrder) {
    pin({"/Apps/Web.app"});
    world.workspace->launch(app(1, "Mail", "/Apps/Mail.app"));
    world.workspace->launch(app(2, "Notes", "/Apps/Notes.app"));
    world.workspace->launch(app(3, "Chat", "/Apps/Chat.app"));
    bar().start();
    ASSERT_EQ(rowText(), "Web* | Mail Notes Chat");

    // Chat dragged to the front of the running group, dropped far right of the pinned group.
    auto stack = slotsOfRow();
    stack.move(4, 2);
    components().appRow.finishIconDrag(stack, 2, 300);
    EXPECT_EQ(rowText(), "Web* | Chat Mail Notes");
    EXPECT_EQ(components().appRow.knownOrder(), (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(pinned(), QStringList{"/Apps/Web.app"});
    // Notes dropped onto the pinned group, left of Web's centre: pinned first.
    components().appRow.finishIconDrag(slotsOfRow(), 4, 5);
    EXPECT_EQ(pinned(), (QStringList{"/Apps/Notes.app", "/Apps/Web.app"}));
    EXPECT_EQ(rowText(), "Notes Web* | Chat Mail");
    // A launch still joins at the end.
    world.workspace->launch(app(4, "Maps", "/Apps/Maps.app"));
    EXPECT_EQ(rowText(), "Notes Web* | Chat Mail Maps");
}

TEST_F(AppButtonsTest, AClickRestoresAllMinimizedWindowsOfTheActiveApplication) {
    auto& windows = *world.windowSystem.windows;
    world.workspace->launch(app(1, "Mail", "/Apps/Mail.app"));
    const auto a = windows.open(1, "Mail", "Inbox", QRectF(0, 0, 400, 300));
    const auto b = windows.open(1, "Mail", "Draft", QRectF(0, 0, 400, 300));
    world.workspace->activate(1);
    bar().start();
    EXPECT_TRUE(components().appRow.appHasStandardWindow(1));
    windows.find(a)->element.minimized = true;
    windows.find(b)->element.minimized = true;
    EXPECT_FALSE(components().appRow.appHasStandardWindow(1));
    components().appRow.iconClicked(0, false);
    EXPECT_FALSE(world.workspace->find(1)->hidden);
    EXPECT_TRUE(world.workspace->find(1)->active);
    EXPECT_FALSE(windows.find(a)->element.minimized);
    EXPECT_FALSE(windows.find(b)->element.minimized);
    // With a usable window the next click hides it.
    components().appRow.iconClicked(0, false);
    EXPECT_TRUE(world.workspace->find(1)->hidden);
    // An application whose window list cannot be read has no standard window.
    windows.unreadable << 1;
    EXPECT_TRUE(components().appRow.standardWindows(1).isEmpty());
}

} // namespace
} // namespace tovrika::test
