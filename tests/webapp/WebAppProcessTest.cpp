// A built web app as its own process on a private X server with a window manager: its desktop
// entry starts it, the window shows the loopback site's title, a zoom step made with the keyboard
// is stored for the next start, and closing the window ends it.
#include "X11Session.h"
#include "app/LoopbackServer.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/FileDefaults.h"
#include "support/TestPaths.h"
#include "webapp/WebAppBundle.h"
#include "webapp/WebAppNames.h"
#include "webapp/WebAppSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika {
namespace {

class WebAppProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        server.route("/", {200, "text/html",
                           "<html><head><title>Inbox - Loopback</title></head><body>Inbox</body></html>"});
        WebAppBundleRequest r;
        r.address = server.url("/");
        r.name = "Loopback Mail";
        r.executablePath = test::executablePath();
        r.resourcesPath = test::bundlesDir() + "/Tovrika.app/Contents/Resources";
        r.applicationsFolder = tmp.path() + "/Applications";
        r.desktopEntriesFolder = tmp.path() + "/applications";
        r.temporaryFolder = tmp.path();
        const auto built = WebAppBundle::build(r);
        ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        identifier = WebAppNames::bundleIdentifier(r.name, r.address);
        const auto entry = platform::linux_backend::DesktopEntry::read(r.desktopEntriesFolder + "/" +
                                                                       identifier + ".desktop");
        ASSERT_TRUE(entry.has_value());
        const auto argv = entry->arguments();
        ASSERT_TRUE(argv.has_value());
        command = *argv;

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", session.display());
        // Tests run as root in containers: the program itself must make the engine start there.
        env.remove("QTWEBENGINE_DISABLE_SANDBOX");
        env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(60000)) app.kill();
            app.waitForFinished(60000);
        }
    }
    // The web app's window once it shows the site's title.
    QString startAndFindWindow() {
        app.start(command.first(), command.mid(1));
        EXPECT_TRUE(app.waitForStarted(60000));
        QString window;
        test::waitFor(
            [&] {
                window = run("xdotool", {"search", "--name", "^Inbox - Loopback$"}).section('\n', 0, 0);
                return !window.isEmpty();
            },
            60000);
        return window;
    }
    double storedZoom() {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tovrika/Preferences";
        platform::linux_backend::FileDefaults defaults(folder, identifier);
        return defaults.value(identifier, "TovrikaWebAppPageZoom").toDouble();
    }

    QString run(const QString& program, const QStringList& arguments) {
        return session.run(program, arguments).trimmed();
    }

    test::X11Session session;
    QTemporaryDir tmp;
    test::LoopbackServer server{false};
    QString identifier;
    QStringList command;
    QProcess app;
};

TEST_F(WebAppProcess, StartsFromItsDesktopEntryAndKeepsItsZoom) {
    const QString window = startAndFindWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window titled with the page's title";
    EXPECT_GE(server.requestsFor("/"), 1);

    run("xdotool", {"windowfocus", "--sync", window});
    run("xdotool", {"key", "--clearmodifiers", "ctrl+equal"});
    run("xdotool", {"key", "--clearmodifiers", "ctrl+equal"});
    run("xdotool", {"key", "--clearmodifiers", "ctrl+minus"});
    run("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
    ASSERT_TRUE(test::waitFor([this] { return app.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_DOUBLE_EQ(storedZoom(), 1.1);

    // The second start finds its window again with the same stored zoom; closing it ends the app.
    const QString again = startAndFindWindow();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_DOUBLE_EQ(storedZoom(), 1.1);
    run("wmctrl", {"-i", "-c", again});
    ASSERT_TRUE(test::waitFor([this] { return app.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace
} // namespace tovrika
