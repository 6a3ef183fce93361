// Title bars on a private X server with openbox: clicks made with xdotool pass through the event tap
// to the taskbar's double-click maximize and to the minimize and close hooks, which act on other
// programs' real windows.
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/EventTap.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/QtScheduler.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11WindowSystem.h"
#include "shell/GlobalHotkeys.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/TaskbarProvider.h"
#include "windows/WindowsProvider.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

class TitleBarX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        install<Scheduler>(std::make_shared<linux_backend::QtScheduler>());
        // The hooks leave this program's own windows alone, known by its bundle identifier.
        world.bundle->set("/opt/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}});
        install<Processes>(std::make_shared<linux_backend::QtProcesses>());
        x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens);
        install<Screens>(std::static_pointer_cast<Screens>(screens));
        install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        install<Workspace>(std::static_pointer_cast<Workspace>(std::make_shared<X11Workspace>(x, windows)));
        ASSERT_TRUE(installKeyboardServices(session->display())) << log().lines().join('\n').toStdString();
        taskbar = std::make_shared<TaskbarProvider>(settings, TaskbarParts{});
        auto windowManagement = std::make_shared<WindowsProvider>(settings);
        windowManagement->setTaskbar(*taskbar);
        GlobalHotkeys::Providers providers;
        providers.taskbar = taskbar;
        providers.windows = windowManagement;
        settings.set(true, Settings::Key::taskbarEnabled);
        AppMode::overrideForTesting(false);
        hotkeys = std::make_unique<GlobalHotkeys>(settings, providers);
        tap = std::make_unique<EventTap>(settings, hotkeys.get());
        ASSERT_TRUE(tap->createTap());
    }
    void TearDown() override {
        tap.reset();
        hotkeys.reset();
        taskbar.reset();
        AppMode::overrideForTesting(std::nullopt);
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(60000);
        }
        SimFixture::TearDown();
    }

    // Openbox maximizes on a title-bar double click of its own; without that binding what
    // happens is the taskbar's doing alone.
    void dropOpenboxDoubleClick() {
        const QString home = session->run("sh", {"-c", "printf %s \"$XDG_CONFIG_HOME\""});
        ASSERT_FALSE(home.isEmpty());
        QFile system("/etc/xdg/openbox/rc.xml");
        ASSERT_TRUE(system.open(QIODevice::ReadOnly));
        QString rc = QString::fromUtf8(system.readAll());
        const QString binding = R"(<mousebind button="Left" action="DoubleClick">
      <action name="ToggleMaximize"/>
    </mousebind>)";
        const qsizetype titlebar = rc.indexOf(R"(<context name="Titlebar">)");
        ASSERT_GE(titlebar, 0);
        const qsizetype at = rc.indexOf(binding, titlebar);
        ASSERT_GE(at, 0) << "openbox's title-bar binding changed";
        rc.remove(at, binding.size());
        ASSERT_TRUE(QDir().mkpath(home + "/openbox"));
        QFile mine(home + "/openbox/rc.xml");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write(rc.toUtf8());
        mine.close();
        // Openbox sets its theme's name on the root again once it has read its configuration.
        bool reread = false;
        const xcb_atom_t theme = x->atom("_OB_THEME");
        const int handler = x->addEventHandler([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
            auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            reread = reread || (p->window == x->root() && p->atom == theme);
        });
        session->run("openbox", {"--reconfigure"});
        EXPECT_TRUE(X11Session::waitFor([&] { return reread; }));
        x->removeEventHandler(handler);
    }

    // A program with `count` windows; answers their ids.
    QList<quint32> startClient(int count) {
        client.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session->display());
            return env;
        }());
        client.start(TOVRIKA_TITLEBAR_CLIENT, {"Title bars", QString::number(count)});
        QList<quint32> ids;
        if (!client.waitForStarted(60000)) return ids;
        while (ids.size() < count && client.waitForReadyRead(60000))
            while (client.canReadLine())
                ids << QString::fromLatin1(client.readLine()).trimmed().toUInt(nullptr, 16);
        for (quint32 id : ids)
            X11Session::waitFor([&] { return windows->window(id).has_value() && frame(id).isValid(); });
        return ids;
    }
    QRect frame(quint32 id) const { return session->frameGeometry(id); }
    // The taskbar's debug log.
    static QStringList zlogLines() {
        QFile f(TaskbarPanel::debugLogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool minimized(quint32 id) const { return windows->window(id) && windows->window(id)->minimized; }
    // Button 1 pressed as a person does, held 80 ms, at root coordinates.
    static QStringList click(int x, int y) {
        return {
            "mousemove", QString::number(x), QString::number(y), "mousedown", "1", "sleep", "0.08", "mouseup",
            "1"};
    }
    // The event loop turns meanwhile, so the tap sees a press while the button is still down.
    void pointer(const QStringList& commands) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        p.setProcessEnvironment(env);
        p.start("xdotool", commands);
        ASSERT_TRUE(X11Session::waitFor([&] { return p.state() == QProcess::NotRunning; }, 60));
    }
    // Where openbox's default theme draws its buttons: from the frame's right edge, on the title
    // bar's middle row (layout "NLIMC").
    static QPoint minimizeButton(const QRect& f) { return {f.right() - 43, f.top() + 10}; }
    static QPoint closeButton(const QRect& f) { return {f.right() - 10, f.top() + 10}; }

    Settings settings{*world.defaults};
    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Screens> screens;
    std::shared_ptr<X11Windows> windows;
    std::shared_ptr<TaskbarProvider> taskbar;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<EventTap> tap;
    QProcess client;
};

TEST_F(TitleBarX11, DoubleClickInAnotherProgramsTitleBarMaximizesAndRestores) {
    dropOpenboxDoubleClick();
    const QList<quint32> ids = startClient(1);
    ASSERT_EQ(ids.size(), 1);
    const quint32 id = ids.first();
    const QRect before = frame(id);
    ASSERT_GT(windows->window(id)->titleBarHeight, 0) << "openbox reports its title bar";

    const Screen screen = screens->screens().first();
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

TEST_F(TitleBarX11, MinimizeButtonHidesTheWholeApplication) {
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    const QPoint button = minimizeButton(frame(ids[1]));
    pointer(click(button.x(), button.y()));
    // Openbox minimizes the window it drew the button on; the taskbar hides the rest.
    EXPECT_TRUE(X11Session::waitFor([&] { return minimized(ids[0]) && minimized(ids[1]); }));
}

TEST_F(TitleBarX11, ClosingTheLastWindowQuitsTheApplication) {
    settings.set(true, Settings::Key::closeButtonQuitsAppEnabled);
    const QList<quint32> ids = startClient(2);
    ASSERT_EQ(ids.size(), 2);
    // Two windows: closing one leaves the program running.
    const QPoint first = closeButton(frame(ids[1]));
    pointer(click(first.x(), first.y()));
    ASSERT_TRUE(X11Session::waitFor([&] { return !windows->window(ids[1]); }));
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
