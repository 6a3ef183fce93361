// Title bars on a private X server with openbox and the accessibility bus up, over the services as
// the suite installs them: clicks made with xdotool pass through the event tap to the taskbar's
// double-click maximize and to the minimize and close hooks, which act on other programs' real
// windows.
#include "SuiteServicesX11.h"
#include "platform/Scheduler.h"

using namespace tovrika;
using namespace tovrika::platform;
using tovrika::test::X11Session;

namespace {

class TitleBarX11 : public tovrika::test::SuiteServicesX11 {};

TEST_F(TitleBarX11, DoubleClickInAnotherProgramsTitleBarMaximizesAndRestores) {
    dropOpenboxDoubleClick();
    const QList<quint32> ids = startClient(1);
    ASSERT_EQ(ids.size(), 1);
    const quint32 id = ids.first();
    const QRect before = frame(id);
    ASSERT_GT(windows().window(id)->titleBarHeight, 0) << "openbox reports its title bar";

    const Screen screen = service<Screens>().screens().first();
    const QRect usable = taskbar->usableFrame(screen.frame, screen.visibleFrame).toRect();
    // Below the title bar a double click is the window's own.
    const QPoint inside(before.center().x(), before.top() + 40);
    pointer(click(inside.x(), inside.y()) + QStringList{"sleep", "0.08"} + click(inside.x(), inside.y()));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return zlogLines().filter("bail: not in title band").size() == 1; }));
    EXPECT_EQ(frame(id), before);

    const QPoint title(before.left() + 60, before.top() + 8);
    pointer(click(title.x(), title.y()) + QStringList{"sleep", "0.08"} + click(title.x(), title.y()));
    EXPECT_TRUE(X11Session::waitFor([&] { return frame(id) == usable; }))
        << "frame " << frame(id).x() << "," << frame(id).y() << " " << frame(id).width() << "x"
        << frame(id).height();
    EXPECT_EQ(zlogLines().filter("maximize to ").size(), 1) << zlogLines().join('\n').toStdString();

    // The second double click, in the maximized window's title bar, gives the earlier frame back.
    const QRect maximized = frame(id);
    pointer(click(maximized.left() + 60, maximized.top() + 8) + QStringList{"sleep", "0.08"} +
            click(maximized.left() + 60, maximized.top() + 8));
    EXPECT_TRUE(X11Session::waitFor([&] { return frame(id) == before; }))
        << "frame " << frame(id).x() << "," << frame(id).y() << " " << frame(id).width() << "x"
        << frame(id).height();
    EXPECT_EQ(zlogLines().filter("restore to ").size(), 1);
}

// Openbox as it is installed maximizes on a title-bar double click of its own, and the taskbar
// sees the same click: one of the two acts, and every restore gives back the frame before.
TEST_F(TitleBarX11, WithTheWindowManagersOwnDoubleClickEachRestoreGivesTheFrameBefore) {
    reserveBarStrip();
    const QList<quint32> ids = startClient(1);
    ASSERT_EQ(ids.size(), 1);
    const quint32 id = ids.first();
    const QRect before = frame(id);
    // The window manager maximizes into the work area, which is the taskbar's usable frame too.
    const Screen screen = service<Screens>().screens().first();
    const QRect workArea = screen.visibleFrame.toRect();
    ASSERT_EQ(workArea, taskbar->usableFrame(screen.frame, screen.visibleFrame).toRect());
    // Neither waiting for the window manager's answer nor setting a frame of its own.
    auto taskbarIdle = [&] {
        return !taskbar->components().titleBar.awaitingWindowManager() &&
               !taskbar->components().frames.zoomInFlightPID();
    };
    // A person double-clicks the title bar where it is drawn, which the suite has seen by then.
    auto settledAt = [&](const QRect& where) {
        const auto w = windows().window(id);
        return taskbarIdle() && frame(id) == where && w && w->frame.toRect() == where;
    };
    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE(cycle);
        pointer(doubleClick({before.left() + 60, before.top() + 8}));
        ASSERT_TRUE(X11Session::waitFor([&] { return settledAt(workArea); }))
            << "frame " << text(frame(id)) << "\n"
            << zlogLines().join('\n').toStdString();
        pointer(doubleClick({workArea.left() + 60, workArea.top() + 8}));
        ASSERT_TRUE(X11Session::waitFor([&] { return settledAt(before); }))
            << "frame " << text(frame(id)) << "\n"
            << zlogLines().join('\n').toStdString();
    }
    const QStringList lines = zlogLines();
    // Every double click was left to the window manager, and the suite saw it act: the maximized
    // window is the one under the click, never the bar's strip it covers.
    EXPECT_EQ(lines.filter("the window manager acted").size(), 8) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("bail: not a standard window").isEmpty()) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter("maximize to ").isEmpty());
    EXPECT_TRUE(lines.filter("restore to ").isEmpty());
}

TEST_F(TitleBarX11, MinimizeButtonHidesTheWholeApplication) {
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    const QPoint button = minimizeButton(frame(ids[1]));
    pointer(click(button.x(), button.y()));
    // Openbox minimizes the window it drew the button on; the taskbar hides the rest.
    EXPECT_TRUE(X11Session::waitFor([&] { return minimized(ids[0]) && minimized(ids[1]); }));
}

// A busy suite reads the press only after openbox has acted on it: the hooks still act.
TEST_F(TitleBarX11, MinimizeClickedWhileTheSuiteIsBusyHidesTheWholeApplication) {
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    const QPoint button = minimizeButton(frame(ids[1]));
    pointerWhileBusy(click(button.x(), button.y()), ids[1], false);
    EXPECT_TRUE(X11Session::waitFor([&] { return minimized(ids[0]) && minimized(ids[1]); }));
}

TEST_F(TitleBarX11, ClosingTheLastWindowWhileTheSuiteIsBusyQuitsTheApplication) {
    settings->set(true, Settings::Key::closeButtonQuitsAppEnabled);
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    const QPoint first = closeButton(frame(ids[1]));
    pointerWhileBusy(click(first.x(), first.y()), ids[1], true);
    ASSERT_TRUE(X11Session::waitFor([&] { return !windows().window(ids[1]); }));
    bool waited = false;
    service<Scheduler>().after(0.6, [&] { waited = true; });
    ASSERT_TRUE(X11Session::waitFor([&] { return waited; }));
    EXPECT_EQ(client.state(), QProcess::Running);

    const QPoint last = closeButton(frame(ids[0]));
    pointerWhileBusy(click(last.x(), last.y()), ids[0], true);
    EXPECT_TRUE(X11Session::waitFor([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(log().lines().filter("Tovrika: red ✕ closed last window of ").size(), 1)
        << log().lines().join('\n').toStdString();
}

TEST_F(TitleBarX11, ClosingTheLastWindowQuitsTheApplication) {
    settings->set(true, Settings::Key::closeButtonQuitsAppEnabled);
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    // Two windows: closing one leaves the program running.
    const QPoint first = closeButton(frame(ids[1]));
    pointer(click(first.x(), first.y()));
    ASSERT_TRUE(X11Session::waitFor([&] { return !windows().window(ids[1]); }));
    bool waited = false;
    service<Scheduler>().after(0.6, [&] { waited = true; });
    ASSERT_TRUE(X11Session::waitFor([&] { return waited; }));
    EXPECT_EQ(client.state(), QProcess::Running);
    EXPECT_TRUE(log().lines().filter("closed last window").isEmpty());

    // The last one: the program, which would live on without a window, is asked to quit.
    const QPoint last = closeButton(frame(ids[0]));
    pointer(click(last.x(), last.y()));
    EXPECT_TRUE(X11Session::waitFor([&] { return client.state() == QProcess::NotRunning; }));
    EXPECT_EQ(client.exitStatus(), QProcess::CrashExit) << "ended by its terminate signal";
    EXPECT_EQ(log().lines().filter("Tovrika: red ✕ closed last window of ").size(), 1)
        << log().lines().join('\n').toStdString();
}

} // namespace
