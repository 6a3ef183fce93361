#pragma once
// The window-system services as the running suite installs them: the program's own choice of
// backends and its accessibility bus, on a private Xvfb with openbox in its stock configuration and
// a session bus and accessibility bus of the test's own. Over them the taskbar, window management,
// the global hotkeys and the event tap, made as the suite makes them; clicks come from xdotool.
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/DockWindows.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/x11/X11Connection.h"
#include "shell/BackendTable.h"
#include "shell/FeatureServices.h"
#include "shell/GlobalHotkeys.h"
#include "support/AtspiSession.h"
#include "support/SimFixture.h"
#include "support/SuiteBundle.h"
#include "support/SuiteTap.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/TaskbarProvider.h"
#include "windows/WindowsProvider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <poll.h>
#include <xcb/xcb.h>

namespace tovrika::test {

class SuiteServicesX11 : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        atspi = std::make_unique<AtspiSession>(session->display());
        if (!atspi->started()) GTEST_SKIP() << "no accessibility bus: " << atspi->error().toStdString();
        // The program finds its display and session bus in its environment.
        setEnvironment("DISPLAY", session->display());
        setEnvironment("DBUS_SESSION_BUS_ADDRESS", atspi->address());
        // Its own bundle, whose windows the hooks leave alone.
        ASSERT_TRUE(bundle.isValid());
        const QString executable = writeSuiteBundle(bundle.path());
        ASSERT_FALSE(executable.isEmpty());
        installed = std::make_unique<InstalledPlatform>(installPlatformServices(executable));
        ASSERT_TRUE(installed->facts.windowSystemX11 && installed->facts.keyboardX11);
        installed = std::make_unique<InstalledPlatform>(
            installAccessibilityBusFor(AppRole::suite, *installed, atspi->session()));
        ASSERT_TRUE(installed->accessibilityBus);
        ASSERT_TRUE(installed->services.uiElements);
        ASSERT_TRUE(
            dynamic_cast<platform::linux_backend::AtspiAccessibility*>(&installed->services.accessibility))
            << "the window services as wrapped for the accessibility bus";
        // Log lines are read here rather than written to the system log.
        platform::install<platform::Log>(world.log);
        platform::setProcessLog(world.log);
        installed = std::make_unique<InstalledPlatform>(
            InstalledPlatform{installed->facts, installedPlatformServices(), installed->accessibilityBus});
        x = platform::x11::X11Connection::open(session->display());
        ASSERT_TRUE(x);

        settings =
            std::make_unique<Settings>(installed->services.defaults, installed->services.notifications);
        settings->set(true, Settings::Key::taskbarEnabled);
        // Each feature is handed its services as main() hands them.
        const platform::PlatformServices& os = installed->services;
        taskbar = std::make_shared<TaskbarProvider>(*settings, taskbarServices(os), TaskbarParts{});
        windowManagement = std::make_shared<WindowsProvider>(*settings, windowsServices(os));
        windowManagement->setTaskbar(*taskbar);
        GlobalHotkeys::Providers providers;
        providers.taskbar = taskbar;
        providers.windows = windowManagement;
        AppMode::overrideForTesting(false);
        hotkeys = std::make_unique<GlobalHotkeys>(*settings, providers);
        suiteTap = std::make_unique<SuiteTap>(os, *settings, hotkeys.get());
        ASSERT_TRUE(suiteTap->tap.createTap());
    }
    void TearDown() override {
        suiteTap.reset();
        hotkeys.reset();
        if (windowManagement) windowManagement->stopWindowPositions();
        if (taskbar) taskbar->teardownTaskbar(false);
        windowManagement.reset();
        taskbar.reset();
        AppMode::overrideForTesting(std::nullopt);
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(60000);
        }
        installed.reset();
        platform::services().clear();
        atspi.reset();
        for (const auto& [name, value] : savedEnvironment) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        SimFixture::TearDown();
    }

    void setEnvironment(const char* name, const QString& value) {
        savedEnvironment.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                            : std::nullopt);
        qputenv(name, value.toLocal8Bit());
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
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x->connection(), x->root(), XCB_CW_EVENT_MASK, &mask);
        x->flush();
        const int handler = x->addEventHandler([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
            auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            reread = reread || (p->window == x->root() && p->atom == theme);
        });
        session->run("openbox", {"--reconfigure"});
        EXPECT_TRUE(X11Session::waitFor([&] { return reread; }));
        x->removeEventHandler(handler);
    }

    // The strip the bar reserves along the bottom, as its window does: a dock of the test's own, so
    // that the window manager keeps maximized windows above the bar as it does on the desktop.
    void reserveBarStrip() {
        xcb_connection_t* c = x->connection();
        const xcb_window_t dock = xcb_generate_id(c);
        const QRect bar = taskbar->panel().barFrame().toRect();
        xcb_create_window(c, XCB_COPY_FROM_PARENT, dock, x->root(), int16_t(bar.x()), int16_t(bar.y()),
                          uint16_t(bar.width()), uint16_t(bar.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          x->screen()->root_visual, 0, nullptr);
        // The window exists on the server before another connection sets its properties.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ASSERT_TRUE(installed->services.docks.makeDock(dock, platform::DockWindows::Edge::bottom, bar));
        xcb_map_window(c, dock);
        x->flush();
        ASSERT_TRUE(X11Session::waitFor([&] {
            const auto screens = installed->services.screens.screens();
            return !screens.isEmpty() && screens.first().visibleFrame.bottom() <= bar.top();
        }));
    }

    platform::Accessibility& windows() const { return installed->services.accessibility; }

    // A program of the tests' own with `count` windows; answers their ids once each is managed.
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
            X11Session::waitFor([&] { return windows().window(id).has_value() && frame(id).isValid(); });
        return ids;
    }
    QRect frame(quint32 id) const { return session->frameGeometry(id); }
    static std::string text(const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // The taskbar's debug log.
    static QStringList zlogLines() {
        QFile f(TaskbarPanel::debugLogPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool minimized(quint32 id) const { return windows().window(id) && windows().window(id)->minimized; }
    // Button 1 pressed as a person does, held 80 ms, at root coordinates.
    static QStringList click(int x, int y) {
        return {
            "mousemove", QString::number(x), QString::number(y), "mousedown", "1", "sleep", "0.08", "mouseup",
            "1"};
    }
    static QStringList doubleClick(QPoint at) {
        return click(at.x(), at.y()) + QStringList{"sleep", "0.08"} + click(at.x(), at.y());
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
    // The suite's loop is held, as a busy program's is, while xdotool clicks and until the server
    // shows the window gone from openbox's list (or hidden): the suite reads the click afterwards.
    void pointerWhileBusy(const QStringList& commands, quint32 window, bool untilGone) {
        // First the suite catches up with what it was told before: its queue runs in order.
        bool caughtUp = false;
        platform::service<platform::Scheduler>().async([&] { caughtUp = true; });
        ASSERT_TRUE(X11Session::waitFor([&] { return caughtUp; }));
        // A connection of its own, read below while the loop is held.
        auto watcher = platform::x11::X11Connection::open(session->display());
        ASSERT_TRUE(watcher);
        xcb_connection_t* c = watcher->connection();
        const xcb_window_t root = watcher->root();
        const xcb_atom_t list = watcher->atom("_NET_CLIENT_LIST"), state = watcher->atom("_NET_WM_STATE"),
                         hidden = watcher->atom("_NET_WM_STATE_HIDDEN");
        auto names = [c](xcb_window_t on, xcb_atom_t property, quint32 value) {
            auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, on, property, XCB_ATOM_ANY, 0, 4096),
                                             nullptr);
            bool found = false;
            if (r && r->format == 32) {
                const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
                found = std::find(v, v + xcb_get_property_value_length(r) / 4, value) !=
                        v + xcb_get_property_value_length(r) / 4;
            }
            free(r);
            return found;
        };
        auto done = [&] { return untilGone ? !names(root, list, window) : names(window, state, hidden); };
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        p.setProcessEnvironment(env);
        p.start("xdotool", commands);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Each property change wakes the look; a minute without the change is a failure.
        QElapsedTimer waited;
        waited.start();
        bool reached = done();
        // A reply read for a look may bring the next notice along into the connection's queue, where
        // the descriptor no longer shows it: the queue is emptied before each wait on the descriptor.
        while (!reached && waited.elapsed() < 60000) {
            bool noticed = false;
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                free(e);
                noticed = true;
            }
            if (noticed) {
                reached = done();
                continue;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            if (::poll(&fd, 1, int(60000 - waited.elapsed())) <= 0) break;
        }
        EXPECT_TRUE(reached) << "the window manager acted on the click";
    }
    // Where openbox's default theme draws its buttons: from the frame's right edge, on the title
    // bar's middle row (layout "NLIMC").
    static QPoint minimizeButton(const QRect& f) { return {f.right() - 43, f.top() + 10}; }
    static QPoint closeButton(const QRect& f) { return {f.right() - 10, f.top() + 10}; }

    std::unique_ptr<X11Session> session;
    std::unique_ptr<AtspiSession> atspi;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> savedEnvironment;
    QTemporaryDir bundle;
    std::unique_ptr<InstalledPlatform> installed;
    std::shared_ptr<platform::x11::X11Connection> x;
    std::unique_ptr<Settings> settings;
    std::shared_ptr<TaskbarProvider> taskbar;
    std::shared_ptr<WindowsProvider> windowManagement;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<SuiteTap> suiteTap;
    QProcess client;
};

} // namespace tovrika::test
