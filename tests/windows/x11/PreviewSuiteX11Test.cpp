// The running suite on a real X server with openbox: with the taskbar on and a test window open,
// a pointer placed over the window's taskbar button (xdotool places it without device motion)
// opens the window preview panel.
#include "X11Session.h"
#include "platform/PropertyList.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

class PreviewSuiteX11 : public ::testing::Test {
protected:
    void TearDown() override {
        for (QProcess* p : {&suite, &bus}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(10000)) p->kill();
            p->waitForFinished(2000);
        }
    }
    QProcess suite, bus;
};

TEST_F(PreviewSuiteX11, HoveringAWindowsTaskbarButtonOpensItsPreview) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The suite in a bundle of its own, with a temporary home and a private session bus.
    const QString contents = tmp.path() + "/Tovrika.app/Contents";
    ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
    const QString exe = contents + "/MacOS/Tovrika";
    ASSERT_TRUE(QFile::copy(executablePath(), exe));
    const QString identifier =
        QString("com.kolbar.tovrika.previewtest.p%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(platform::PropertyList::writeFile(contents + "/Info.plist",
                                                  QVariantMap{{"CFBundleIdentifier", identifier},
                                                              {"CFBundleName", "Tovrika"},
                                                              {"CFBundleExecutable", "Tovrika"}}));
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(10000));
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine().trimmed()));
    env.insert("HOME", tmp.path());
    env.insert("XDG_CONFIG_HOME", tmp.path() + "/.config");
    env.insert("XDG_DATA_HOME", tmp.path() + "/.local/share");
    env.insert("TMPDIR", tmp.path());
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    env.remove("TOVRIKA_PROBE_ROLE");
    suite.setProcessEnvironment(env);
    suite.start(exe, {});
    ASSERT_TRUE(suite.waitForStarted(10000));
    QString err;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            err += QString::fromUtf8(suite.readAllStandardError());
            return err.contains("Tovrika: event tap started");
        },
        60))
        << err.toStdString();

    // The taskbar goes on through an address handed to the running suite.
    QProcess opener;
    opener.setProcessEnvironment(env);
    opener.start(exe, {"tovrika:?key=taskbarEnabled&value=1"});
    ASSERT_TRUE(opener.waitForFinished(30000));
    ASSERT_TRUE(session.startClient("Preview me", 500, 350, "cc3333"));
    ASSERT_TRUE(
        X11Session::waitFor([&] { return session.run("wmctrl", {"-l"}).contains("Tovrika taskbar"); }, 60))
        << session.run("wmctrl", {"-l"}).toStdString();

    // The pointer goes along the bar's middle, resting at each place until the panel shows; the
    // window's button is the only application button, left of the tray.
    auto previewShown = [&] {
        return !session.run("xdotool", {"search", "--onlyvisible", "--name", "Tovrika window previews"})
                    .trimmed()
                    .isEmpty();
    };
    bool shown = false;
    for (int x = 40; x <= 400 && !shown; x += 16) {
        session.run("xdotool", {"mousemove", QString::number(x), "780"});
        shown = X11Session::waitFor(previewShown, 1.5);
    }
    EXPECT_TRUE(shown) << err.toStdString() << QString::fromUtf8(suite.readAllStandardError()).toStdString();
    if (shown && qEnvironmentVariableIsSet("TOVRIKA_PREVIEW_SHOT"))
        session.run("import", {"-window", "root", qEnvironmentVariable("TOVRIKA_PREVIEW_SHOT")});
    // Away from the bar and the panel, the panel goes again.
    session.run("xdotool", {"mousemove", "640", "300"});
    session.run("xdotool", {"mousemove_relative", "1", "1"});
    EXPECT_TRUE(X11Session::waitFor([&] { return !previewShown(); }, 30));
}

} // namespace
} // namespace tovrika::test
