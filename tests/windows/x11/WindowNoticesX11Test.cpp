// Window moves announced by the window system, over the services as the suite installs them with
// the accessibility bus up: auto-snap follows a drag of the window in front, and the window guard
// lifts a window its own program moves over the bar, each with no application switch, and the guard
// with no pointer or focus event at all.
#include "SuiteServicesX11.h"
#include "platform/Screens.h"
#include "windows/WindowSnapper.h"

using namespace tovrika;
using namespace tovrika::platform;
using tovrika::test::X11Session;

namespace {

class WindowNoticesX11 : public tovrika::test::SuiteServicesX11 {
protected:
    // The test program's window, once it is the active one.
    quint32 frontWindow() {
        const QList<quint32> ids = startClient(1);
        if (ids.size() != 1) return 0;
        const bool front = X11Session::waitFor([&] {
            const auto app = service<Workspace>().frontmostApplication();
            return app && app->pid == client.processId();
        });
        return front ? ids.first() : 0;
    }
    static QString n(int v) { return QString::number(v); }
};

TEST_F(WindowNoticesX11, AutoSnapFollowsADragOfTheWindowInFront) {
    const quint32 id = frontWindow();
    ASSERT_NE(id, 0u);
    const QRectF usable = WindowSnapper::usableFrame(service<Screens>().screens().first(), taskbar.get());
    const QRect left = WindowSnapper::rect(SnapPosition::left, usable, 0).toRect();
    const QRect right = WindowSnapper::rect(SnapPosition::right, usable, 0).toRect();
    // Near the left half when the manager starts, which puts it there.
    const QRect near(left.x() + 20, left.y() + 10, left.width() - 20, left.height() - 20);
    windows().setPosition(id, near.topLeft());
    windows().setSize(id, near.size());
    ASSERT_TRUE(X11Session::waitFor([&] { return frame(id) == near; })) << text(frame(id));
    windowManagement->startWindowPositions();
    auto& positions = windowManagement->windowPositions();
    ASSERT_TRUE(X11Session::waitFor([&] { return frame(id) == left && !positions.lookPlanned(); }))
        << text(frame(id));

    // Dragged by its title bar to just off the right half; the same application stays in front.
    const QPoint from(left.x() + 60, left.y() + 8);
    const int dx = right.x() - left.x() + 20, dy = 10;
    pointer({"mousemove",
             n(from.x()),
             n(from.y()),
             "mousedown",
             "1",
             "sleep",
             "0.1",
             "mousemove",
             n(from.x() + dx / 3),
             n(from.y() + dy / 3),
             "sleep",
             "0.1",
             "mousemove",
             n(from.x() + 2 * dx / 3),
             n(from.y() + 2 * dy / 3),
             "sleep",
             "0.1",
             "mousemove",
             n(from.x() + dx),
             n(from.y() + dy),
             "sleep",
             "0.1",
             "mouseup",
             "1"});
    EXPECT_TRUE(X11Session::waitFor([&] { return frame(id) == right; })) << text(frame(id));
    EXPECT_EQ(log().lines().filter("auto-snap dragged").size(), 2) << log().lines().join('\n').toStdString();
}

TEST_F(WindowNoticesX11, TheGuardLiftsAWindowItsProgramMovesOverTheBar) {
    taskbar->startTaskbar();
    const quint32 id = frontWindow();
    ASSERT_NE(id, 0u);
    const Screen screen = service<Screens>().screens().first();
    const int barTop = int(screen.frame.bottom()) - taskbar->panel().height();
    const QRect placed = frame(id);
    ASSERT_LE(placed.y() + placed.height(), barTop);
    const WindowGuard& guard = taskbar->components().guard;
    ASSERT_TRUE(X11Session::waitFor([&] { return !guard.timerArmed(); }));

    // The program moves its window half over the bar: no pointer moves, the focus stays.
    const int top = barTop - 200;
    session->run("xdotool", {"windowmove", n(int(id)), n(placed.x()), n(top)});
    // Its bottom edge goes up to the bar's top; its top edge stays where the program put it.
    const bool lifted = X11Session::waitFor([&] {
        const QRect f = frame(id);
        return f.y() + f.height() == barTop && std::abs(f.y() - top) <= placed.height() / 4;
    });
    EXPECT_TRUE(lifted) << text(frame(id)) << "\n" << zlogLines().join('\n').toStdString();
    EXPECT_EQ(zlogLines().filter("guard: LIFTING").size(), 1) << zlogLines().join('\n').toStdString();
}

} // namespace
