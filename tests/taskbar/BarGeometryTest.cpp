// The bar's geometry for other components, the window guard on the virtual clock, and the
// title-bar double-click maximize, driven through the simulated world.
#include "TaskbarFixture.h"
#include "app/Settings.h"
#include "taskbar/TaskbarGeometry.h"

#include <QCoreApplication>
#include <QFile>

namespace tovrika::test {
namespace {

using platform::Screen;

class BarGeometryTest : public TaskbarFixture {
protected:
    void SetUp() override {
        TaskbarFixture::SetUp();
        QFile::remove(TaskbarPanel::debugLogPath());
        settings.set(true, Settings::Key::taskbarEnabled);
    }
    QStringList logLines() const {
        QFile f(TaskbarPanel::debugLogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        // Each line: "yyyy-MM-dd HH:mm:ss +0000 message"; the badge poll's lines are not ours.
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            if (!line.mid(26).startsWith("badges")) out << line.mid(26);
        return out;
    }
    platform::sim::SimWindows& windows() { return *world.windowSystem.windows; }
    // A running application made frontmost.
    void front(qint64 pid, platform::ActivationPolicy policy = platform::ActivationPolicy::Regular) {
        auto a = app(pid, QStringLiteral("App%1").arg(pid));
        a.activationPolicy = policy;
        world.workspace->launch(a);
        world.workspace->activate(pid);
    }
    QRectF frameOf(quint32 number) { return windows().find(number)->element.frame; }
    // The user's hand: moving the pointer there, and letting go of a window dragged or opened.
    void pointTo(const QPointF& at) {
        world.windowSystem.pointer->position = at;
        world.windowSystem.pointer->move(at);
    }
    void letGo() { world.windowSystem.pointer->release(0, world.windowSystem.pointer->position); }
    quint32 openAt(qint64 pid, const QRectF& frame) { return windows().open(pid, "App", "Window", frame); }
};

TEST_F(BarGeometryTest, UsableFrameAndTopEdgeForTheThreeHeights) {
    // A 25-point strip reserved along the top of the first screen; the second is bottom-aligned.
    const Screen first{"A", QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055), 1.0};
    const Screen second{"B", QRectF(1920, 56, 1280, 1024), QRectF(1920, 80, 1280, 1000), 1.0};
    world.windowSystem.screens->setScreens({first, second});
    struct Case {
        std::optional<qint64> stored;
        int h;
    };
    for (const Case c : {Case{std::nullopt, 40}, Case{20, 28}, Case{100, 72}}) {
        SCOPED_TRACE(c.h);
        if (c.stored)
            settings.setTaskbarHeight(*c.stored);
        else
            world.defaults->remove("taskbarHeight");
        bar().start();
        EXPECT_EQ(bar().barFrame(), QRectF(0, 1080 - c.h, 1920, c.h));
        EXPECT_EQ(bar().usableFrame(first.frame, first.visibleFrame), QRectF(0, 25, 1920, 1055 - c.h));
        EXPECT_EQ(bar().barTopEdge(first.frame), std::optional<double>(1080 - c.h));
        // The second screen has no bar: nothing of it is reserved and no edge is reported.
        EXPECT_EQ(bar().usableFrame(second.frame, second.visibleFrame), second.visibleFrame);
        EXPECT_EQ(bar().barTopEdge(second.frame), std::nullopt);
        // A visible frame that already ends above the strip stays as it is.
        const QRectF raised(0, 25, 1920, 975);
        EXPECT_EQ(bar().usableFrame(first.frame, raised), raised);
        bar().teardown(false);
    }
    world.defaults->remove("taskbarHeight");
    bar().start();
    // Auto-hide: the whole visible frame is usable; the bar still has its edge while shown.
    settings.set(true, Settings::Key::taskbarAutoHideEnabled);
    EXPECT_EQ(bar().usableFrame(first.frame, first.visibleFrame), first.visibleFrame);
    EXPECT_EQ(bar().barTopEdge(first.frame), std::optional<double>(1040));
    settings.set(false, Settings::Key::taskbarAutoHideEnabled);
    // Hidden behind a full-screen window: no edge, the strip stays reserved.
    view.shown = false;
    EXPECT_EQ(bar().barTopEdge(first.frame), std::nullopt);
    EXPECT_EQ(bar().usableFrame(first.frame, first.visibleFrame), QRectF(0, 25, 1920, 1015));
    view.shown = true;
    // The taskbar turned off: nothing reserved, no edge.
    settings.set(false, Settings::Key::taskbarEnabled);
    EXPECT_EQ(bar().usableFrame(first.frame, first.visibleFrame), first.visibleFrame);
    EXPECT_EQ(bar().barTopEdge(first.frame), std::nullopt);
}

// A primary screen away from the desktop's origin, with a second screen to its left.
TEST_F(BarGeometryTest, BarAndGuardFollowAPrimaryAwayFromTheOrigin) {
    const Screen primary{"A", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1.0};
    const Screen left{"B", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1.0};
    world.windowSystem.screens->setScreens({primary, left});
    front(500);
    bar().start();
    EXPECT_EQ(bar().barFrame(), QRectF(1280, 1240, 1920, 40));
    EXPECT_EQ(view.frame, bar().barFrame());
    EXPECT_EQ(bar().barTopEdge(primary.frame), std::optional<double>(1240));
    EXPECT_EQ(bar().usableFrame(primary.frame, QRectF(1280, 200, 1920, 1080)), QRectF(1280, 200, 1920, 1040));
    EXPECT_EQ(bar().usableFrame(left.frame, left.visibleFrame), left.visibleFrame);
    EXPECT_EQ(bar().barTopEdge(left.frame), std::nullopt);
    // A window reaching 20 points into the bar is lifted; one as low on the left screen is not.
    const auto over = openAt(500, QRectF(1380, 700, 800, 560));
    const auto beside = openAt(500, QRectF(100, 700, 800, 560));
    letGo();
    scheduler().advance(0.5);
    EXPECT_EQ(frameOf(over), QRectF(1380, 700, 800, 540));
    EXPECT_EQ(frameOf(beside), QRectF(100, 700, 800, 560));
}

TEST_F(BarGeometryTest, LogTextOfNumbersAndRectangles) {
    EXPECT_EQ(taskbar::numberText(0), "0.0");
    EXPECT_EQ(taskbar::numberText(40), "40.0");
    EXPECT_EQ(taskbar::numberText(254.4), "254.4");
    EXPECT_EQ(taskbar::numberText(-0.1), "-0.1");
    EXPECT_EQ(taskbar::rectText(QRectF(100, 40, 800, 540.5)), "(100.0, 40.0, 800.0, 540.5)");
    EXPECT_EQ(taskbar::pointText(QPointF(3, 4.25)), "(3.0, 4.25)");
}

// A window over the bar is lifted at the second scan that still finds it there, then nudged.
TEST_F(BarGeometryTest, GuardLiftsAtTheSecondScanAndNudges) {
    front(500);
    bar().start();
    scheduler().advance(1); // quiet: no scan without an event
    // The window opening is the event that starts the first look.
    const auto w = openAt(500, QRectF(100, 500, 800, 560)); // bottom 20 points into a 40-point bar
    scheduler().advance(0.01);
    EXPECT_EQ(frameOf(w), QRectF(100, 500, 800, 560)) << "first scan: pending only";
    EXPECT_EQ(components().guard.pendingIntrusionWindows(), QList<quint32>{w});
    scheduler().advance(0.25);
    const QRectF lifted(100, 500, 800, 540); // bottom up to the bar, top edge where it was
    EXPECT_EQ(frameOf(w), lifted);
    scheduler().advance(0.15);
    EXPECT_EQ(frameOf(w), QRectF(100, 508, 800, 532)) << "8 points shorter for a moment";
    scheduler().advance(0.15);
    EXPECT_EQ(frameOf(w), lifted);
    EXPECT_EQ(logLines(), (QStringList{
                              "guard: LIFTING (confirmed 2nd tick) frame=(100.0, 500.0, 800.0, 560.0) -> "
                              "(100.0, 500.0, 800.0, 540.0)",
                              "nudge: -8pt on (100.0, 500.0, 800.0, 540.0)",
                              "nudge: restore (100.0, 500.0, 800.0, 540.0)",
                          }));
}

TEST_F(BarGeometryTest, GuardLiftsTwoWindowsOverTheBarAtOnce) {
    front(500);
    bar().start();
    const auto a = openAt(500, QRectF(0, 580, 600, 500));
    const auto b = openAt(500, QRectF(700, 570, 600, 500));
    letGo();
    scheduler().advance(0.5);
    EXPECT_EQ(frameOf(a), QRectF(0, 580, 600, 460));
    EXPECT_EQ(frameOf(b), QRectF(700, 570, 600, 470));
    EXPECT_TRUE(components().guard.pendingIntrusionWindows().isEmpty());
}

TEST_F(BarGeometryTest, GuardLeavesWindowsThatDoNotQualify) {
    struct Case {
        const char* what;
        QRectF frame;
        bool standard;
    };
    const QList<Case> cases = {
        {"bottom exactly one point below the bar's top", QRectF(0, 541, 600, 500), true},
        {"less than 100 points tall once lifted", QRectF(0, 941, 600, 139), true},
        {"a dialog", QRectF(0, 580, 600, 500), false},
        {"on no screen of the bar", QRectF(3000, 580, 600, 500), true},
    };
    front(500);
    bar().start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows().table.clear();
        const auto w = openAt(500, c.frame);
        windows().find(w)->element.standard = c.standard;
        letGo();
        scheduler().advance(1);
        EXPECT_EQ(frameOf(w), c.frame);
    }
    // Exactly 100 points once lifted is enough.
    windows().table.clear();
    const auto tall = openAt(500, QRectF(0, 940, 600, 140));
    letGo();
    scheduler().advance(1);
    EXPECT_EQ(frameOf(tall), QRectF(0, 940, 600, 100));
}

TEST_F(BarGeometryTest, GuardForgetsAWindowMovedOffTheBarBeforeTheSecondScan) {
    front(500);
    bar().start();
    scheduler().advance(1);
    const auto w = openAt(500, QRectF(0, 560, 600, 500));
    letGo();
    ASSERT_EQ(components().guard.pendingIntrusionWindows().size(), 1);
    windows().find(w)->element.frame.moveTop(100); // dragged up off the bar
    letGo();
    scheduler().advance(0.25);
    EXPECT_TRUE(components().guard.pendingIntrusionWindows().isEmpty());
    // Back over the bar: it starts over with one pending scan.
    windows().find(w)->element.frame = QRectF(0, 560, 600, 500);
    letGo();
    scheduler().advance(0.25);
    EXPECT_EQ(frameOf(w), QRectF(0, 560, 600, 500));
    scheduler().advance(0.25);
    EXPECT_EQ(frameOf(w), QRectF(0, 560, 600, 480));
}

TEST_F(BarGeometryTest, GuardLeavesOtherFrontmostApplicationsAlone) {
    bar().start();
    struct Case {
        const char* what;
        qint64 pid;
        platform::ActivationPolicy policy;
    };
    const qint64 own = QCoreApplication::applicationPid();
    for (const Case& c : {Case{"an accessory application", 600, platform::ActivationPolicy::Accessory},
                          Case{"this program", own, platform::ActivationPolicy::Regular}}) {
        SCOPED_TRACE(c.what);
        front(c.pid, c.policy);
        windows().table.clear();
        const auto w = openAt(c.pid, QRectF(0, 580, 600, 500));
        windows().find(w)->element.fullScreen = true;
        const auto v = openAt(c.pid, QRectF(0, 580, 600, 500));
        EXPECT_FALSE(components().guard.liftIntrudingWindows());
        letGo();
        scheduler().advance(1);
        EXPECT_EQ(frameOf(v), QRectF(0, 580, 600, 500));
        EXPECT_TRUE(view.shown);
    }
}

TEST_F(BarGeometryTest, GuardSkipsTheApplicationAMaximizeIsStillAdjusting) {
    front(500);
    bar().start();
    const auto w = openAt(500, QRectF(100, 380, 800, 600));
    // The maximize's frame applier holds the application for 0.4 s; a window it would leave over
    // the bar meanwhile is not touched.
    components().frames.apply(QRectF(0, 40, 1920, 1040), w, 0);
    windows().find(w)->element.frame = QRectF(0, 40, 1920, 1040);
    ASSERT_EQ(components().frames.zoomInFlightPID(), std::optional<qint64>(500));
    letGo();
    scheduler().advance(0.25);
    EXPECT_TRUE(components().guard.pendingIntrusionWindows().isEmpty())
        << "no scan while the maximize is in flight";
    // The maximize lets go at its check (0.4 s): the guard looks again within a quarter second,
    // with no event of its own.
    scheduler().advance(0.35);
    EXPECT_FALSE(components().frames.zoomInFlightPID());
    EXPECT_EQ(components().guard.pendingIntrusionWindows(), QList<quint32>{w});
}

// With no other program in front the guard keeps no timer; the user's hand (a pointer release
// after a drag) or an application event prompts a scan at once.
TEST_F(BarGeometryTest, GuardSleepsUntilAnEventWhileNoOtherProgramIsInFront) {
    bar().start();
    scheduler().advance(1);
    EXPECT_FALSE(components().guard.timerArmed());
    const int scans = components().guard.scans();
    scheduler().advance(10);
    EXPECT_EQ(components().guard.scans(), scans);
    auto& pointer = *world.windowSystem.pointer;
    pointer.release(0, QPointF(300, 300));
    EXPECT_EQ(components().guard.scans(), scans + 1);
    // Another program comes to the front with a window over the bar: lifted at the second look,
    // and watched every quarter second while it stays in front.
    const auto w = openAt(500, QRectF(100, 500, 800, 560));
    front(500);
    scheduler().advance(0.5);
    EXPECT_EQ(frameOf(w), QRectF(100, 500, 800, 540));
    EXPECT_TRUE(components().guard.timerArmed());
}

TEST_F(BarGeometryTest, SignatureFollowsMovesButNotStackingOrder) {
    const auto a = openAt(500, QRectF(0, 480, 600, 500));
    openAt(500, QRectF(700, 779.3, 300, 200.7));
    openAt(501, QRectF(0, 1030, 50, 50));
    const QString before = components().guard.frontWindowsSignature(500);
    EXPECT_EQ(before.split('|').size(), 2);
    EXPECT_TRUE(before.contains("700,")) << before.toStdString();
    EXPECT_TRUE(before.contains(",300,200")) << "truncated toward zero";
    windows().raise(a);
    EXPECT_EQ(components().guard.frontWindowsSignature(500), before);
    windows().find(a)->element.frame.translate(1, 0);
    EXPECT_NE(components().guard.frontWindowsSignature(500), before);
    EXPECT_EQ(components().guard.frontWindowsSignature(999), "");
}

TEST_F(BarGeometryTest, FullScreenHidesTheBarUntilThePointerTouchesTheBottom) {
    front(500);
    bar().start();
    const auto w = openAt(500, QRectF(0, 0, 1920, 1080));
    windows().find(w)->element.fullScreen = true;
    scheduler().advance(1);
    pointTo(QPointF(500, 480));
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(components().guard.panelHiddenForFullscreen());
    pointTo(QPointF(500, 1060)); // over where the bar would be, not yet the edge
    scheduler().advance(0.25);
    EXPECT_FALSE(view.shown);
    pointTo(QPointF(500, 1078));
    scheduler().advance(0.25);
    EXPECT_TRUE(view.shown);
    pointTo(QPointF(500, 480));
    scheduler().advance(0.25);
    EXPECT_FALSE(view.shown);
    // The full-screen window leaves: back at the second scan without it, which needs no event.
    scheduler().advance(1);
    windows().table.clear();
    letGo();
    EXPECT_FALSE(view.shown);
    scheduler().advance(0.25);
    EXPECT_TRUE(view.shown);
}

// The window manager keeps a focused full-screen window over every dock: the bar brought back by
// the pointer stands above that window, after every showing, and only while it is full screen.
TEST_F(BarGeometryTest, BarBroughtBackOverAFullScreenWindowStandsAboveIt) {
    front(500);
    bar().start();
    const auto w = openAt(500, QRectF(0, 0, 1920, 1080));
    windows().find(w)->element.fullScreen = true;
    openAt(500, QRectF(0, 0, 600, 400)); // another window of the program
    pointTo(QPointF(500, 480));
    scheduler().advance(1);
    ASSERT_FALSE(view.shown);
    EXPECT_FALSE(view.stackedAbove);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pointTo(QPointF(500, 1079));
        scheduler().advance(0.25);
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(view.stackedAbove, std::optional<quint64>(w));
        pointTo(QPointF(500, 480));
        scheduler().advance(0.25);
        EXPECT_FALSE(view.shown);
    }
    // The window leaves full screen while the bar stands over it: back among the docks.
    pointTo(QPointF(500, 1079));
    scheduler().advance(0.25);
    ASSERT_EQ(view.stackedAbove, std::optional<quint64>(w));
    windows().find(w)->element.fullScreen = false;
    windows().find(w)->element.frame = QRectF(100, 100, 800, 600);
    letGo();
    scheduler().advance(0.5);
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.stackedAbove);
}

TEST_F(BarGeometryTest, AutoHideLiftsNothingAndHidesWithThePointerRule) {
    settings.set(true, Settings::Key::taskbarAutoHideEnabled);
    front(500);
    bar().start();
    const auto w = openAt(500, QRectF(0, 580, 600, 500));
    pointTo(QPointF(500, 480));
    letGo();
    scheduler().advance(1);
    EXPECT_EQ(frameOf(w), QRectF(0, 580, 600, 500));
    EXPECT_FALSE(view.shown);
    pointTo(QPointF(500, 1079));
    scheduler().advance(0.25);
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.stackedAbove) << "no full-screen window to stand above";
}

// A pointer placed rather than moved (a remote session, a tool) makes no device motion: only the
// watched bottom edge hears it, and the edge is watched only while the bar is hidden.
TEST_F(BarGeometryTest, HiddenBarHearsThePointerPlacedOnTheBottomEdge) {
    struct Case {
        const char* what;
        bool autoHide;
        bool fullScreen;
    };
    for (const Case& c : {Case{"auto-hide", true, false}, Case{"full screen", false, true}}) {
        SCOPED_TRACE(c.what);
        settings.set(c.autoHide, Settings::Key::taskbarAutoHideEnabled);
        front(500);
        bar().start();
        auto& pointer = *world.windowSystem.pointer;
        const auto w = openAt(500, c.fullScreen ? QRectF(0, 0, 1920, 1080) : QRectF(0, 100, 600, 400));
        windows().find(w)->element.fullScreen = c.fullScreen;
        pointTo(QPointF(500, 480));
        letGo();
        scheduler().advance(1);
        ASSERT_FALSE(view.shown);
        EXPECT_EQ(pointer.watchedRegions(), 1);
        pointer.place(QPointF(500, 1060)); // over where the bar would be: not yet the edge
        scheduler().advance(1);
        EXPECT_FALSE(view.shown);
        pointer.place(QPointF(500, 1079));
        scheduler().advance(0.25);
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(pointer.watchedRegions(), 0) << "nothing watched while the bar shows";
        // Above the bar with one of its menus open: the bar stays under its menu.
        view.popupOpen = true;
        pointTo(QPointF(500, 700));
        scheduler().advance(1);
        EXPECT_TRUE(view.shown);
        view.popupOpen = false;
        pointTo(QPointF(500, 690));
        scheduler().advance(0.25);
        EXPECT_FALSE(view.shown);
        EXPECT_EQ(pointer.watchedRegions(), 1);
        bar().teardown(false);
        EXPECT_EQ(pointer.watchedRegions(), 0);
        windows().table.clear();
    }
}

// ---------------------------------------------------------------- title-bar maximize

class TitleBarTest : public BarGeometryTest {
protected:
    // A window at (100, 100, 800, 600), y down: its title band is y 100...130.
    quint32 standardWindow(qint64 pid = 500) {
        return windows().open(pid, "Editor", "Doc", QRectF(100, 100, 800, 600));
    }
};

TEST_F(TitleBarTest, RefusalsLeaveTheEventToTheSystem) {
    const qint64 own = QCoreApplication::applicationPid();
    struct Case {
        const char* what;
        std::function<void()> setup;
        QPointF at;
        QString line;
    };
    const QList<Case> cases = {
        {"taskbar off",
         [this] { settings.set(false, Settings::Key::taskbarEnabled); },
         {300, 110},
         "  bail: taskbar disabled"},
        {"system set to minimize",
         [this] {
             world.defaults->setValue(platform::Defaults::globalDomain, "AppleActionOnDoubleClick",
                                      "Minimize");
         },
         {300, 110},
         "  bail: action=Minimize"},
        {"system set to do nothing",
         [this] {
             world.defaults->setValue(platform::Defaults::globalDomain, "AppleActionOnDoubleClick", "None");
         },
         {300, 110},
         "  bail: action=None"},
        {"no window", [] {}, {1500, 900}, "  bail: no window at point"},
        {"own window",
         [this, own] { standardWindow(own); },
         {300, 110},
         "  bail: window belongs to our own process"},
        {"a dialog",
         [this] { windows().find(standardWindow())->element.standard = false; },
         {300, 110},
         "  bail: not a standard window (subrole=AXUnknown)"},
        {"31 points below the top", [this] { standardWindow(); }, {300, 131}, "  bail: not in title band"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TaskbarPanel::debugLogPath());
        windows().table.clear();
        settings.set(true, Settings::Key::taskbarEnabled);
        world.defaults->remove(platform::Defaults::globalDomain, "AppleActionOnDoubleClick");
        c.setup();
        EXPECT_FALSE(components().titleBar.handleDoubleClick(c.at));
        const QStringList lines = logLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), "handleTitleBarDoubleClick @ " + taskbar::pointText(c.at));
        EXPECT_EQ(lines.last(), c.line);
    }
    EXPECT_FALSE(components().titleBar.isTitleBarArea(QPointF(300, 131)));
    EXPECT_TRUE(components().titleBar.isTitleBarArea(QPointF(300, 130)));
}

TEST_F(TitleBarTest, MaximizeThenRestoreWithItsLogLines) {
    bar().start();
    const auto w = standardWindow();
    const QRectF before = frameOf(w);
    // Exactly 30 points below the top edge is still the title band.
    EXPECT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 130)));
    const QRectF usable(0, 0, 1920, 1040);
    EXPECT_EQ(frameOf(w), usable);
    scheduler().advance(0.5);
    EXPECT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(frameOf(w), before);
    scheduler().advance(0.5);
    EXPECT_EQ(
        logLines(),
        (QStringList{
            "handleTitleBarDoubleClick @ (300.0, 130.0)",
            "  window frame=(100.0, 100.0, 800.0, 600.0) clickY=130.0",
            "maximize to (0.0, 0.0, 1920.0, 1040.0) (the suite's maximize instead of the window manager's)",
            "zoom converged: (0.0, 0.0, 1920.0, 1040.0)",
            "handleTitleBarDoubleClick @ (300.0, 10.0)",
            "  window frame=(0.0, 0.0, 1920.0, 1040.0) clickY=10.0",
            "restore to (100.0, 100.0, 800.0, 600.0)",
            "zoom converged: (100.0, 100.0, 800.0, 600.0)",
        }));
}

// A title bar the window manager draws gets the click too, and its own double click may maximize:
// the taskbar acts only when the window manager has changed nothing once the button is up.
TEST_F(TitleBarTest, WhereTheWindowManagerDrawsTheTitleBarItsOwnAnswerComesFirst) {
    const QRectF before(100, 100, 800, 600), usable(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        std::function<void(platform::sim::SimWindows::Window&)> windowManager; // at the release
        bool release;
        double quiet;  // how long after the release nothing is done by the taskbar yet
        QRectF result; // the frame once all is done
        bool taskbarActed;
    };
    const QList<Case> cases = {
        {"the window manager maximizes",
         [&](auto& w) {
             w.element.frame = usable;
             w.element.maximized = true;
         },
         true, 0, usable, false},
        {"the window manager only marks it maximized", [](auto& w) { w.element.maximized = true; }, true, 0,
         before, false},
        {"the window manager does nothing", [](auto&) {}, true, 0.49, usable, true},
        {"the button is not seen coming up", [](auto&) {}, false, 0.89, usable,
         true}, // a double click's length after the press
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TaskbarPanel::debugLogPath());
        windows().table.clear();
        const auto w = standardWindow();
        windows().find(w)->element.titleBarHeight = 20;
        auto& pointer = *world.windowSystem.pointer;
        pointer.press(0, QPointF(300, 110));
        ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 110)));
        EXPECT_TRUE(components().titleBar.awaitingWindowManager());
        scheduler().advance(0.1); // the second press is held this long
        if (c.release) {
            c.windowManager(*windows().find(w));
            windows().notifyWindowsChanged(w);
            pointer.release(0, QPointF(300, 110));
        }
        scheduler().advance(c.quiet);
        EXPECT_EQ(frameOf(w), c.quiet > 0 ? before : c.result);
        scheduler().advance(0.02);
        EXPECT_FALSE(components().titleBar.awaitingWindowManager());
        scheduler().advance(1);
        EXPECT_EQ(frameOf(w), c.result);
        const QStringList lines = logLines();
        EXPECT_EQ(lines.filter("maximize to ").size(), c.taskbarActed ? 1 : 0)
            << lines.join('\n').toStdString();
        EXPECT_EQ(lines.filter("the window manager acted").size(), c.taskbarActed ? 0 : 1);
    }
}

// The event tap's report of the double click can come after the window manager has already answered
// it: the taskbar judges the window as it was at the press, sees the answer, and leaves it at that.
TEST_F(TitleBarTest, AWindowManagerThatAnsweredBeforeTheClickArrivedIsLeftAlone) {
    const QRectF usable(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRectF frame; // before the click
        bool maximized;
        QPointF at;
        QRectF answer; // the window manager's
    };
    const QList<Case> cases = {
        {"maximized, its title band no longer under the click",
         {100, 100, 800, 600},
         false,
         {300, 110},
         usable},
        {"maximized, still under the click", {0, 0, 800, 600}, false, {300, 10}, usable},
        {"restored, nothing under the click", usable, true, {300, 10}, {100, 100, 800, 600}},
    };
    bar().start(); // the hooks are there before the first press
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(TaskbarPanel::debugLogPath());
        windows().table.clear();
        const auto w = windows().open(500, "Editor", "Doc", c.frame);
        windows().find(w)->element.titleBarHeight = 20;
        windows().find(w)->element.maximized = c.maximized;
        auto& pointer = *world.windowSystem.pointer;
        pointer.press(0, c.at);
        pointer.release(0, c.at);
        scheduler().advance(0.1);
        pointer.press(0, c.at);
        windows().find(w)->element.frame = c.answer;
        windows().find(w)->element.maximized = !c.maximized;
        windows().notifyWindowsChanged(w);
        EXPECT_TRUE(components().titleBar.handleDoubleClick(c.at));
        pointer.release(0, c.at);
        scheduler().advance(2);
        EXPECT_FALSE(components().titleBar.awaitingWindowManager());
        EXPECT_EQ(frameOf(w), c.answer);
        const QStringList lines = logLines();
        EXPECT_EQ(lines.filter("the window manager acted").size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("maximize to ").isEmpty() && lines.filter("restore to ").isEmpty());
        EXPECT_TRUE(lines.filter("bail:").isEmpty());
    }
}

TEST_F(TitleBarTest, RestoreWithoutAMemoryCentresSeventyPercent) {
    // Near the usable frame (within 6 points of its origin and 12 of its size) counts as maximized.
    const auto w = windows().open(500, "Editor", "Doc", QRectF(5, 5, 1910, 1030));
    EXPECT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(frameOf(w), QRectF(960 - 672, 520 - 364, 1344, 728));
}

TEST_F(TitleBarTest, OnlyTheLastEightWindowsAreRemembered) {
    QList<quint32> ws;
    for (int i = 0; i < 9; ++i) {
        // Each new window opens in front of the maximized ones.
        ws << windows().open(500 + i, "App", "W", QRectF(100 + i, 100, 800, 600));
        ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 110)));
        scheduler().advance(0.5);
    }
    windows().raise(ws.last());
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(windows().find(ws.last())->element.frame, QRectF(108, 100, 800, 600));
    windows().raise(ws.first());
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(frameOf(ws.first()), QRectF(960 - 672, 520 - 364, 1344, 728)) << "forgotten";
    windows().raise(ws[1]);
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(windows().find(ws[1])->element.frame, QRectF(101, 100, 800, 600)) << "still remembered";
}

TEST_F(TitleBarTest, AMoveBetweenTwoMaximizesRemembersOnlyTheLatestFrame) {
    const auto w = standardWindow();
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 110)));
    scheduler().advance(0.5);
    windows().find(w)->element.frame = QRectF(200, 200, 500, 400); // moved and resized by hand
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 210)));
    scheduler().advance(0.5);
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 10)));
    EXPECT_EQ(windows().find(w)->element.frame, QRectF(200, 200, 500, 400));
}

TEST_F(TitleBarTest, WithAutoHideTheWindowReachesUnderTheBar) {
    settings.set(true, Settings::Key::taskbarAutoHideEnabled);
    world.windowSystem.screens->setScreens(
        {Screen{"A", QRectF(0, 0, 1920, 1080), QRectF(0, 25, 1920, 1055), 1.0}});
    const auto w = standardWindow();
    ASSERT_TRUE(components().titleBar.handleDoubleClick(QPointF(300, 110)));
    EXPECT_EQ(frameOf(w), QRectF(0, 25, 1920, 1055));
}

} // namespace
} // namespace tovrika::test
