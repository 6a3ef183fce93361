// The close and minimize button hooks' decisions on the simulated desktop.
#include "app/Settings.h"
#include "windows/CloseButtonQuitter.h"
#include "windows/MinimizeToPanel.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

using platform::ElementRole;

class TitleBarHooksTest : public WindowsFixture {
protected:
    // A window with its close and minimize buttons in the title bar; returns the window number.
    platform::WindowNumber windowWithButtons(qint64 pid, const QRectF& frame) {
        const auto n = open(pid, "W", frame);
        windows().buttons.append({QRectF(frame.x() + 8, frame.y() + 4, 12, 12), n, ElementRole::closeButton});
        windows().buttons.append(
            {QRectF(frame.x() + 28, frame.y() + 4, 12, 12), n, ElementRole::minimizeButton});
        return n;
    }
    // Points of a window's buttons, as the event tap hands them over.
    QPointF closePoint(const QRectF& frame) { return {frame.x() + 14, frame.y() + 10}; }
    QPointF minimizePoint(const QRectF& frame) { return {frame.x() + 34, frame.y() + 10}; }
    bool running(qint64 pid) { return workspace().find(pid) != nullptr; }
    // A window whose title bar the window manager draws, buttons and all (X11).
    platform::WindowNumber titledWindow(qint64 pid, const QRectF& frame) {
        const auto n = open(pid, "W", frame);
        windows().find(n)->element.titleBarHeight = 24;
        return n;
    }

    TaskbarThumbnails thumbnails{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                 sim.scheduler, sim.processes,    sim.permissions};
    MinimizeToPanel minimizeButtons{settings,      thumbnails,    sim.accessibility,
                                    sim.scheduler, sim.workspace, sim.processes};
    CloseButtonQuitter closeButtons{sim.accessibility, sim.scheduler, sim.workspace, sim.bundle};
};

TEST_F(TitleBarHooksTest, CloseButtonQuitsAfterTheLastStandardWindow) {
    const QRectF f(100, 100, 400, 300);
    struct Case {
        const char* what;
        QString bundleID;
        platform::ActivationPolicy policy;
        int extraStandardWindows;
        bool windowCloses;
        bool quits;
    };
    using AP = platform::ActivationPolicy;
    const Case cases[] = {
        {"only window", "com.example.a", AP::Regular, 0, true, true},
        {"two windows", "com.example.a", AP::Regular, 1, true, false},
        {"save sheet keeps the window", "com.example.a", AP::Regular, 0, false, false},
        {"file manager", "com.apple.finder", AP::Regular, 0, true, false},
        {"system settings", "com.apple.systempreferences", AP::Regular, 0, true, false},
        {"accessory", "com.example.agent", AP::Accessory, 0, true, false},
        {"no bundle identifier", "", AP::Regular, 0, true, true},
    };
    qint64 pid = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(++pid, c.bundleID, c.policy);
        world.bundle->set("/x/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.example.tovrika"}});
        const auto w = windowWithButtons(pid, f);
        for (int i = 0; i < c.extraStandardWindows; ++i)
            open(pid, "Extra", {700, 100, 300, 300});
        closeButtons.handleMouseDown(closePoint(f));
        scheduler().runPending();
        if (c.windowCloses) windows().close(w);
        scheduler().advance(0.29);
        EXPECT_TRUE(running(pid));
        scheduler().advance(0.02);
        EXPECT_EQ(!running(pid), c.quits);
        windows().buttons.clear();
        windows().table.clear();
    }
    EXPECT_TRUE(log().contains("Tovrika: red ✕ closed last window of com.example.a (pid=501) — terminating"));
    EXPECT_TRUE(log().contains("Tovrika: red ✕ closed last window of ? (pid="));
}

TEST_F(TitleBarHooksTest, CloseHookLeavesOwnWindowsOtherClicksAndUnreadableLists) {
    const QRectF f(100, 100, 400, 300);
    world.bundle->set("/x/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.example.tovrika"}});
    launch(600, "com.example.tovrika");
    windowWithButtons(600, f);
    EXPECT_FALSE(closeButtons.pidIfClosingLastWindow(closePoint(f)).has_value());
    windows().table.clear();
    windows().buttons.clear();

    launch(601, "com.example.a");
    const auto w = windowWithButtons(601, f);
    EXPECT_FALSE(closeButtons.pidIfClosingLastWindow(minimizePoint(f)).has_value());
    EXPECT_FALSE(closeButtons.pidIfClosingLastWindow({900, 900}).has_value());
    EXPECT_EQ(closeButtons.pidIfClosingLastWindow(closePoint(f)), 601);
    // Only panels left: fewer than two standard windows, so still a candidate.
    windows().find(w)->element.standard = false;
    EXPECT_EQ(closeButtons.pidIfClosingLastWindow(closePoint(f)), 601);
    windows().find(w)->element.standard = true;

    // The application stops answering before the re-check: unknown is not "no windows".
    closeButtons.handleMouseDown(closePoint(f));
    scheduler().runPending();
    windows().close(w);
    windows().unreadable.append(601);
    scheduler().advance(1);
    EXPECT_TRUE(running(601));
    EXPECT_FALSE(closeButtons.countStandardWindows(601).has_value());
}

// Only the window manager knows its buttons: the hooks see a press in a title bar and then what
// became of that window. A busy loop reads the press after the window has already gone.
TEST_F(TitleBarHooksTest, WindowManagersCloseButtonQuitsEvenWhenThePressIsReadLate) {
    const QRectF f(100, 100, 400, 300);
    const QPointF closeButton(f.right() - 10, f.top() + 10);
    struct Case {
        const char* what;
        QPointF at;
        bool readLate;    // the press reaches the hook after the window closed
        double lateBy;    // seconds between the close and the press being read
        bool leavesList;  // the application is listed only while it shows a window (X11)
        bool windowBelow; // another program's window lies under the closed one
        bool quits;
    };
    const Case cases[] = {
        {"read before the close", closeButton, false, 0, false, false, true},
        {"read before, and the application leaves the list", closeButton, false, 0, true, false, true},
        {"read after the close", closeButton, true, 0.05, false, false, true},
        {"read after, and the application left the list", closeButton, true, 0.05, true, false, true},
        {"read after, over the window beneath", closeButton, true, 0.05, true, true, true},
        {"a close long before the press", closeButton, true, 1.5, false, false, false},
        {"a press in the body, read after", f.center(), true, 0.05, false, false, false},
    };
    qint64 pid = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(++pid, "com.example.a");
        if (c.windowBelow) {
            launch(pid + 50, "com.example.b");
            open(pid + 50, "Below", {0, 0, 1000, 800});
        }
        const auto w = titledWindow(pid, f);
        auto press = [&] {
            closeButtons.handleMouseDown(c.at);
            scheduler().runPending();
        };
        if (!c.readLate) press();
        windows().close(w);
        if (c.leavesList) workspace().terminate(pid);
        scheduler().advance(c.lateBy);
        if (c.readLate) press();
        scheduler().advance(0.31);
        const QString line = QString("closed last window of com.example.a (pid=%1)").arg(pid);
        EXPECT_EQ(log().contains(line), c.quits);
        if (!c.leavesList) {
            EXPECT_EQ(running(pid), !c.quits);
        }
        EXPECT_TRUE(!c.windowBelow || running(pid + 50)) << "the program beneath stays";
        windows().table.clear();
        scheduler().advance(2);
    }
}

// On a busy desktop the window manager lets go of a closed window late: the close is told while
// the window is still listed, or the application is off the list before the notice that it left.
TEST_F(TitleBarHooksTest, WindowManagersCloseButtonQuitsWhenTheListCatchesUpLate) {
    const QRectF f(100, 100, 400, 300);
    const QPointF closeButton(f.right() - 10, f.top() + 10);
    struct Case {
        const char* what;
        double listedFor;         // seconds the closed window stays listed after its close is told
        bool noticeAfterTheCheck; // off the list when the check reads it, told so only later
        bool quits;
    };
    const Case cases[] = {
        {"the list lets go 0.8 s after the close", 0.8, false, true},
        {"the list lets go 2.5 s after the close", 2.5, false, true},
        {"the window is still listed after 3.5 s", 3.5, false, false},
        {"off the list at the check, told after it", 0, true, true},
    };
    qint64 pid = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launch(++pid, "com.example.a");
        const auto w = titledWindow(pid, f);
        closeButtons.handleMouseDown(closeButton);
        scheduler().runPending();
        const auto closed = *windows().find(w);
        windows().close(w);
        if (c.listedFor > 0) {
            windows().table.prepend(closed);
            scheduler().advance(c.listedFor);
            windows().table.clear();
            workspace().terminate(pid);
        } else {
            const auto off = workspace().takeOff(pid);
            ASSERT_TRUE(off.has_value());
            scheduler().advance(0.31);
            workspace().post(platform::Workspace::Event::terminated, *off);
        }
        scheduler().advance(0.5);
        const QString line = QString("closed last window of com.example.a (pid=%1)").arg(pid);
        EXPECT_EQ(log().contains(line), c.quits) << log().lines().join('\n').toStdString();
        scheduler().advance(4);
    }
}

TEST_F(TitleBarHooksTest, WindowManagersMinimizeButtonHidesEvenWhenThePressIsReadLate) {
    setFlag(Settings::Key::taskbarEnabled, true);
    setFlag(Settings::Key::taskbarMinimizeHidesEnabled, true);
    const QRectF f(100, 100, 400, 300);
    const QPointF minimizeButton(f.right() - 40, f.top() + 10);
    for (bool readLate : {false, true}) {
        SCOPED_TRACE(readLate ? "read after the window was minimised" : "read before");
        const qint64 pid = readLate ? 951 : 950;
        launch(pid, "com.example.a");
        const auto w = titledWindow(pid, f);
        titledWindow(pid, f.translated(40, 40));
        if (!readLate) {
            EXPECT_FALSE(minimizeButtons.handleMouseDown(minimizeButton)) << "the click passes";
        }
        windows().setMinimized(w, true);
        if (readLate) {
            EXPECT_FALSE(minimizeButtons.handleMouseDown(minimizeButton));
        }
        EXPECT_FALSE(workspace().find(pid)->hidden) << "nothing happens inside the event tap";
        scheduler().runPending();
        EXPECT_TRUE(workspace().find(pid)->hidden);
        windows().table.clear();
    }
}

TEST_F(TitleBarHooksTest, MinimizeHidesTheApplicationAfterItsPreviewsAreRefreshed) {
    const QRectF f(100, 100, 400, 300);
    struct Case {
        const char* what;
        bool taskbar;
        bool hides;
        QString bundleID;
        platform::ActivationPolicy policy;
        double answerSeconds;
        bool taken;
    };
    using AP = platform::ActivationPolicy;
    const Case cases[] = {
        {"taskbar on", true, true, "com.example.a", AP::Regular, 0, true},
        {"taskbar off", false, true, "com.example.a", AP::Regular, 0, false},
        {"minimize hides off", true, false, "com.example.a", AP::Regular, 0, false},
        {"file manager", true, true, "com.apple.finder", AP::Regular, 0, false},
        {"accessory", true, true, "com.example.agent", AP::Accessory, 0, false},
        {"too slow to answer", true, true, "com.example.a", AP::Regular, 0.07, false},
    };
    qint64 pid = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFlag(Settings::Key::taskbarEnabled, c.taskbar);
        setFlag(Settings::Key::taskbarMinimizeHidesEnabled, c.hides);
        windows().elementAnswerSeconds = c.answerSeconds;
        launch(++pid, c.bundleID, c.policy);
        const auto w = windowWithButtons(pid, f);
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        windows().find(w)->image = image;
        EXPECT_EQ(minimizeButtons.handleMouseDown(minimizePoint(f)), c.taken);
        EXPECT_FALSE(workspace().find(pid)->hidden); // nothing happens inside the event tap
        scheduler().runPending();
        EXPECT_EQ(workspace().find(pid)->hidden, c.taken);
        EXPECT_FALSE(windows().find(w)->element.minimized);
        windows().buttons.clear();
        windows().table.clear();
    }
}

TEST_F(TitleBarHooksTest, MinimizeNeverTakesOwnWindowsOrOtherElements) {
    setFlag(Settings::Key::taskbarEnabled, true);
    const QRectF f(100, 100, 400, 300);
    launch(world.processes->pid, "com.example.tovrika");
    windowWithButtons(world.processes->pid, f);
    EXPECT_FALSE(minimizeButtons.handleMouseDown(minimizePoint(f)));
    windows().table.clear();
    windows().buttons.clear();
    launch(800, "com.example.a");
    windowWithButtons(800, f);
    EXPECT_FALSE(minimizeButtons.handleMouseDown(closePoint(f)));
    EXPECT_FALSE(minimizeButtons.handleMouseDown({150, 180})); // the window's body
}

} // namespace
} // namespace tovrika::test
