#include "platform/Event.h"
#include "platform/SymbolImages.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/DBusDesktopServices.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxWorkspace.h"
#include "support/SimFixture.h"

#include <QDBusArgument>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tovrika::platform;
using tovrika::test::SimFixture;

// ---------------------------------------------------------------- coordinates and screens

TEST(BottomUpSpace, ConvertsStoredRectanglesBothWays) {
    // A 1920x1080 primary at the Qt origin: the flip around its height.
    const BottomUpSpace plain(QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(plain.toQt(QRectF(100, 40, 640, 600)), QRectF(100, 440, 640, 600));
    EXPECT_EQ(plain.fromQt(QRectF(100, 440, 640, 600)), QRectF(100, 40, 640, 600));
    EXPECT_EQ(plain.toQt(QRectF(0, 0, 10, 10)), QRectF(0, 1070, 10, 10)) << "the origin is the bottom left";

    // A primary right of another screen: Qt's origin is the virtual desktop's, the stored one the primary's.
    const BottomUpSpace shifted(QRectF(1280, 200, 1920, 1080));
    struct Case {
        QRectF stored, qt;
    };
    const Case cases[] = {
        {QRectF(0, 0, 100, 50), QRectF(1280, 1230, 100, 50)},
        {QRectF(10, 1000, 20, 80), QRectF(1290, 200, 20, 80)},
        {QRectF(-1280, -100, 1280, 1024), QRectF(0, 356, 1280, 1024)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shifted.toQt(c.stored), c.qt);
        EXPECT_EQ(shifted.fromQt(c.qt), c.stored);
    }
}

class WindowSystemSim : public SimFixture {
protected:
    sim::SimWindowSystem& ws() { return world.windowSystem; }
};

TEST_F(WindowSystemSim, ScreensAnswerPrimaryFirstAndOwnEdgePointsOnce) {
    Screens& screens = service<Screens>();
    ws().screens->setScreens({Screen{"A", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040), 1},
                              Screen{"B", QRectF(1920, 56, 1280, 1024), QRectF(1920, 56, 1280, 1024), 2}});
    EXPECT_EQ(screens.primary()->name, "A");
    EXPECT_EQ(screens.screenContaining(QPointF(1919.5, 100))->name, "A");
    EXPECT_EQ(screens.screenContaining(QPointF(1920, 100))->name, "B")
        << "the shared edge belongs to one screen";
    EXPECT_FALSE(screens.screenContaining(QPointF(2000, 30))) << "above B's top";
    EXPECT_EQ(screens.screenContaining(QPointF(2000, 56))->name, "B") << "the top edge is inside";
    EXPECT_FALSE(screens.screenContaining(QPointF(100, 1080))) << "the bottom edge is outside";
    EXPECT_EQ(screens.desktopFrame(), QRectF(0, 0, 3200, 1080)) << "both screens, B lower down";
    int notices = 0;
    const ObserverToken t = screens.addObserver([&] { ++notices; });
    ws().screens->setScreens({});
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(screens.primary());
    EXPECT_TRUE(screens.desktopFrame().isEmpty());
    screens.removeObserver(t);
    ws().screens->setScreens({Screen{"A", QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600), 1}});
    EXPECT_EQ(notices, 1);
}

// ---------------------------------------------------------------- windows

TEST_F(WindowSystemSim, WindowListRunsFrontToBackWithHigherLayersFirst) {
    auto& w = *ws().windows;
    const WindowNumber a = w.open(11, "Editor", "notes.txt", QRectF(0, 0, 400, 300));
    const WindowNumber dock = w.open(12, "Panel", "", QRectF(0, 1040, 1920, 40));
    w.find(dock)->layer = 20;
    const WindowNumber b = w.open(13, "Viewer", "photo", QRectF(100, 100, 400, 300));
    const WindowNumber c = w.open(11, "Editor", "todo.txt", QRectF(50, 50, 400, 300));
    auto numbers = [](const QList<WindowInfo>& list) {
        QList<WindowNumber> out;
        for (const auto& i : list)
            out << i.number;
        return out;
    };
    WindowServer& server = service<WindowServer>();
    EXPECT_EQ(numbers(server.windowList(true)), (QList<WindowNumber>{dock, c, b, a}));

    Accessibility& ax = service<Accessibility>();
    ASSERT_TRUE(ax.setMinimized(b, true));
    EXPECT_EQ(numbers(server.windowList(true)), (QList<WindowNumber>{dock, c, a}));
    const auto all = server.windowList(false);
    ASSERT_EQ(all.size(), 4);
    EXPECT_FALSE(all[2].onScreen);
    EXPECT_EQ(all[2].ownerPid, 13);

    ASSERT_TRUE(ax.raise(a));
    EXPECT_EQ(numbers(server.windowList(true)), (QList<WindowNumber>{dock, a, c}));
    EXPECT_EQ(ax.focusedWindow()->number, a);
    EXPECT_FALSE(ax.raise(b)) << "a minimised window is brought back by un-minimising";
    ASSERT_TRUE(ax.setMinimized(b, false));
    EXPECT_EQ(ax.focusedWindow()->number, b);
    EXPECT_EQ(ax.windows(11).size(), 2);
}

TEST_F(WindowSystemSim, ElementsMoveResizeCloseAndAreFoundAtPoints) {
    auto& w = *ws().windows;
    Accessibility& ax = service<Accessibility>();
    const WindowNumber back = w.open(11, "Editor", "back", QRectF(0, 0, 400, 300));
    const WindowNumber front = w.open(12, "Viewer", "front", QRectF(200, 100, 400, 300));
    EXPECT_EQ(ax.windowAtPoint(QPointF(250, 150))->number, front);
    EXPECT_EQ(ax.windowAtPoint(QPointF(50, 50))->number, back);
    EXPECT_FALSE(ax.windowAtPoint(QPointF(900, 900)));

    ASSERT_TRUE(ax.setPosition(front, QPointF(700, 500)));
    ASSERT_TRUE(ax.setSize(front, QSizeF(320, 200)));
    EXPECT_EQ(ax.window(front)->frame, QRectF(700, 500, 320, 200));
    EXPECT_EQ(ax.windowAtPoint(QPointF(250, 150))->number, back);
    EXPECT_FALSE(ax.setSize(front, QSizeF(0, 200)));

    w.find(back)->element.fullScreen = true;
    EXPECT_FALSE(ax.setPosition(back, QPointF(1, 1))) << "a full-screen window keeps its place";

    w.refuseClose << front;
    EXPECT_TRUE(ax.close(front));
    EXPECT_TRUE(ax.window(front)) << "the application may keep it open";
    EXPECT_TRUE(ax.close(back));
    EXPECT_FALSE(ax.window(back));
    EXPECT_FALSE(ax.close(back));
    EXPECT_FALSE(ax.focusedElementIsEditable()) << "unknown unless the test says";
}

TEST_F(WindowSystemSim, ImagesArriveOnTheMainQueue) {
    auto& w = *ws().windows;
    w.desktopImage = QImage(1920, 1080, QImage::Format_RGB32);
    w.desktopImage.fill(Qt::blue);
    const WindowNumber n = w.open(11, "Editor", "notes", QRectF(10, 20, 300, 200));
    QImage window, area, missing(1, 1, QImage::Format_RGB32);
    service<WindowServer>().windowImage(n, [&](const QImage& i) { window = i; });
    service<WindowServer>().screenImage(QRectF(0, 0, 64, 32), [&](const QImage& i) { area = i; });
    service<WindowServer>().windowImage(9999, [&](const QImage& i) { missing = i; });
    EXPECT_TRUE(window.isNull()) << "not before the main queue turns";
    scheduler().advance(0);
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(area.size(), QSize(64, 32));
    EXPECT_EQ(QColor(area.pixel(5, 5)), QColor(Qt::blue));
    EXPECT_TRUE(missing.isNull());
}

// ---------------------------------------------------------------- pointer

TEST(ClickCounterTest, CountsPressesWithinIntervalAndDistance) {
    struct Press {
        int button;
        QPointF at;
        double time;
        int expected;
    };
    const Press presses[] = {
        {0, {100, 100}, 0.0, 1}, {0, {101, 102}, 0.3, 2}, {0, {101, 102}, 0.6, 3}, // a triple click
        {0, {101, 102}, 1.2, 1},                                                   // too late
        {0, {101, 102}, 1.4, 2}, {1, {101, 102}, 1.5, 1},                          // another button
        {1, {110, 102}, 1.6, 1},                                                   // moved too far
    };
    ClickCounter counter;
    for (const Press& p : presses)
        EXPECT_EQ(counter.press(p.button, p.at, p.time, 0.5), p.expected) << p.time;
}

TEST_F(WindowSystemSim, PointerMonitorsSeeEventsWithClickCountsAndFlags) {
    QList<PointerEvent> seen;
    GlobalPointer& pointer = service<GlobalPointer>();
    const ObserverToken t = pointer.addMonitor([&](const PointerEvent& e) { seen << e; });
    ws().pointer->move(QPointF(10, 20));
    ws().pointer->press(0, QPointF(10, 20), EventFlags::Command);
    ws().pointer->release(0, QPointF(10, 20), EventFlags::Command);
    scheduler().advance(0.2);
    ws().pointer->press(0, QPointF(10, 20));
    ws().pointer->release(0, QPointF(10, 20));
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[1].type, PointerEvent::Type::down);
    EXPECT_EQ(seen[1].modifierFlags, EventFlags::Command);
    EXPECT_EQ(seen[1].clickCount, 1);
    EXPECT_EQ(seen[3].clickCount, 2);
    EXPECT_EQ(seen[4].clickCount, 2) << "the release carries its press's count";
    EXPECT_NEAR(seen[3].timestamp - seen[1].timestamp, 0.2, 1e-9);
    EXPECT_EQ(pointer.cursorPosition(), QPointF(10, 20));
    pointer.removeMonitor(t);
    ws().pointer->move(QPointF(0, 0));
    EXPECT_EQ(seen.size(), 5);
}

// ---------------------------------------------------------------- appearance, docks, symbols

TEST_F(WindowSystemSim, AppearanceNotifiesOnlyOnChange) {
    int notices = 0;
    service<Appearance>().addObserver([&] { ++notices; });
    ws().appearance->set(false, service<Appearance>().accentColor());
    EXPECT_EQ(notices, 0);
    ws().appearance->set(true, QColor(Qt::red));
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(service<Appearance>().isDark());
    EXPECT_EQ(service<Appearance>().accentColor(), QColor(Qt::red));
}

TEST(PortalValues, ColorSchemeAndAccentColor) {
    EXPECT_EQ(linux_backend::portalColorScheme(QVariant(uint(1))), 1u);
    EXPECT_EQ(linux_backend::portalColorScheme(QVariant::fromValue(QDBusVariant(uint(2)))), 2u) << "wrapped";
    EXPECT_FALSE(linux_backend::portalColorScheme(QVariant(uint(7))));
    EXPECT_FALSE(linux_backend::portalColorScheme(QVariant("dark")));
    EXPECT_EQ(linux_backend::portalAccentColor(QVariantList{1.0, 0.5, 0.0}), QColor::fromRgbF(1, 0.5f, 0));
    EXPECT_FALSE(linux_backend::portalAccentColor(QVariantList{2.0, 0.5, 0.0}).isValid())
        << "out of range: unset";
    EXPECT_FALSE(linux_backend::portalAccentColor(QVariantList{0.5}).isValid());
}

TEST(SymbolImagesTest, KnownNamesHaveSvgIconsAndUnknownOnesNone) {
    const QString folder = SymbolImages::path("folder.fill");
    ASSERT_FALSE(folder.isNull());
    QFile f(folder);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("<svg"));
    for (const char* name :
         {"star.fill", "magnifyingglass", "xmark", "moon.zzz.fill", "arrow.up.forward.app"})
        EXPECT_FALSE(SymbolImages::path(name).isNull()) << name;
    for (const char* name : {"apple", "cloud", "apple.logo", "", "../symbols/xmark", "folder.fill/"})
        EXPECT_TRUE(SymbolImages::path(name).isNull()) << name;
    EXPECT_TRUE(SymbolImages::names().contains("globe"));
}

TEST_F(WindowSystemSim, DocksNeedAWindowAndAStrip) {
    DockWindows& docks = service<DockWindows>();
    EXPECT_TRUE(docks.makeDock(0x400001, DockWindows::Edge::bottom, QRect(0, 1040, 1920, 40)));
    EXPECT_FALSE(docks.makeDock(0, DockWindows::Edge::bottom, QRect(0, 1040, 1920, 40)));
    EXPECT_FALSE(docks.makeDock(0x400001, DockWindows::Edge::top, QRect()));
    ASSERT_EQ(ws().docks->docks.size(), 1);
    EXPECT_EQ(ws().docks->docks[0].strip, QRect(0, 1040, 1920, 40));
}

TEST_F(WindowSystemSim, TerminatedApplicationsSaySo) {
    QList<RunningApplication> seen;
    world.workspace->addObserver([&](Workspace::Event e, const RunningApplication& a) {
        if (e == Workspace::Event::terminated) seen << a;
    });
    RunningApplication app;
    app.pid = 77;
    world.workspace->launch(app);
    ASSERT_TRUE(service<Workspace>().terminate(77));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].terminated);
}

// ---------------------------------------------------------------- desktop entries

TEST(DesktopEntryExec, SplitsQuotedWordsAndExpandsFieldCodes) {
    linux_backend::DesktopEntry e;
    e.name = "Pad";
    e.icon = "pad-icon";
    e.path = "/usr/share/applications/pad.desktop";
    struct Case {
        QString exec;
        QStringList items;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {"pad", {}, QStringList{"pad"}},
        {"pad %f", {}, QStringList{"pad"}},
        {"pad %f", {"/a b", "/c"}, QStringList{"pad", "/a b"}},
        {"pad %F", {"/a b", "/c"}, QStringList{"pad", "/a b", "/c"}},
        {"pad --open=%u", {"file:///x"}, QStringList{"pad", "--open=file:///x"}},
        {"pad %U --new", {}, QStringList{"pad", "--new"}},
        {"\"/opt/my pad/bin\" -x \"a \\\"q\\\" b\"", {}, QStringList{"/opt/my pad/bin", "-x", "a \"q\" b"}},
        {"pad %i --title %c %k 100%%",
         {},
         QStringList{"pad", "--icon", "pad-icon", "--title", "Pad", "/usr/share/applications/pad.desktop",
                     "100%"}},
        {"pad %d %m", {}, QStringList{"pad"}},
        {"pad; rm -rf ~", {}, QStringList{"pad;", "rm", "-rf", "~"}}, // plain words, no shell to run them
        {"pad $(id)", {}, QStringList{"pad", "$(id)"}},
        {"pad %z", {}, std::nullopt},
        {"pad \"open", {}, std::nullopt},
        {"\"a\\b\"", {}, std::nullopt},
        {"", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        e.exec = c.exec;
        EXPECT_EQ(e.arguments(c.items), c.expected) << c.exec.toStdString();
    }
}

TEST_F(WindowSystemSim, DesktopEntriesLaunchWithoutAShell) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pad.desktop");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\n[Desktop Entry]\nType=Application\nName=Pad\nIcon=pad\n"
            "Exec=\"/opt/my pad/pad\" --file %f\\s--x\nStartupWMClass=PadWin\n[Desktop Action "
            "new]\nExec=other\n");
    f.close();
    const auto entry = linux_backend::DesktopEntry::read(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->id, "pad");
    EXPECT_EQ(entry->startupWmClass, "PadWin");
    EXPECT_EQ(entry->program(), "/opt/my pad/pad") << "the action's Exec does not replace the entry's";

    linux_backend::LinuxWorkspace workspace(
        tovrika::platform::service<tovrika::platform::Processes>(),
        tovrika::platform::services().find<tovrika::platform::Bundle>(),
        tovrika::platform::services().find<tovrika::platform::ApplicationHost>());
    ASSERT_TRUE(workspace.openApplication(path, {"/tmp/x y.txt"}));
    const auto commands = world.processes->commands();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].program, "/opt/my pad/pad");
    EXPECT_EQ(commands[0].arguments, (QStringList{"--file", "/tmp/x y.txt", "--x"}));
    EXPECT_FALSE(workspace.openApplication(dir.filePath("missing.desktop"), {}));
}

// ---------------------------------------------------------------- the accessibility bus's wrapper

// Window services that also announce minimised and closed windows, as the X11 ones do.
class AnnouncingWindows : public sim::SimWindows {
public:
    using SimWindows::SimWindows;
    ObserverToken addWindowChangeObserver(WindowChangeHandler handler) override {
        return changes.add(std::move(handler));
    }
    void removeWindowChangeObserver(ObserverToken token) override { changes.remove(token); }
    void announce(WindowNumber number, WindowChange change) {
        WindowElement window;
        window.number = number;
        window.pid = 500;
        changes.forEach([&](const WindowChangeHandler& h) { h(window, change); });
    }
    ObserverList<WindowChangeHandler> changes;
};

TEST(AtspiAccessibilityTest, HandsEveryWindowNoticeOfTheWrappedServiceOn) {
    sim::VirtualScheduler scheduler;
    auto inner = std::make_shared<AnnouncingWindows>(scheduler);
    linux_backend::AtspiAccessibility wrapper(inner, nullptr);
    Accessibility& installed = wrapper;

    QList<WindowNumber> moved;
    const ObserverToken movesToken = installed.addWindowsObserver([&](WindowNumber n) { moved << n; });
    QList<std::pair<WindowNumber, WindowChange>> changed;
    const ObserverToken changesToken =
        installed.addWindowChangeObserver([&](const WindowElement& w, WindowChange c) {
            changed.append({w.number, c});
        });
    inner->notifyWindowsChanged(7);
    inner->notifyWindowsChanged(0);
    inner->announce(7, WindowChange::minimized);
    inner->announce(8, WindowChange::closed);
    EXPECT_EQ(moved, (QList<WindowNumber>{7, 0}));
    EXPECT_EQ(changed, (QList<std::pair<WindowNumber, WindowChange>>{{7, WindowChange::minimized},
                                                                     {8, WindowChange::closed}}));

    // Removed through the wrapper, they hear nothing more.
    installed.removeWindowsObserver(movesToken);
    installed.removeWindowChangeObserver(changesToken);
    inner->notifyWindowsChanged(7);
    inner->announce(7, WindowChange::closed);
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(inner->hasWindowsObservers());
}
