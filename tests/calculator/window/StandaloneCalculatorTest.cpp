// The stand-alone calculator started from its bundle on a real X server: one centred window,
// File > New Window (Ctrl+N) opens a second one below and to the right, and the process quits
// after its last window closes.
#include "support/PrivateBus.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (condition()) return true;
        QThread::msleep(50);
    }
    return condition();
}

struct Window {
    QString id;
    QPoint position;
    QSize size;
};

QList<Window> visibleWindows(qint64 pid) {
    QList<Window> out;
    const QString ids =
        xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "Ostrevan Calculator"});
    static const QRegularExpression pos("Position: (-?\\d+),(-?\\d+)"), size("Geometry: (\\d+)x(\\d+)");
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        const QString g = xdotool({"getwindowgeometry", id});
        const auto p = pos.match(g), s = size.match(g);
        if (!p.hasMatch() || !s.hasMatch()) continue;
        out.append({id, QPoint(p.captured(1).toInt(), p.captured(2).toInt()),
                    QSize(s.captured(1).toInt(), s.captured(2).toInt())});
    }
    std::sort(out.begin(), out.end(),
              [](const Window& a, const Window& b) { return a.id.toLongLong() < b.id.toLongLong(); });
    return out;
}

} // namespace

TEST(StandaloneCalculator, StartsCentredOpensANewWindowAndQuitsAfterTheLast) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    const QString exe =
        tovrika::test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator";
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(60000));
    const qint64 pid = app.processId();

    ASSERT_TRUE(waitFor([&] { return visibleWindows(pid).size() == 1; })) << "no window appeared";
    const Window first = visibleWindows(pid).first();
    const QStringList screen = xdotool({"getdisplaygeometry"}).split(' ');
    ASSERT_EQ(screen.size(), 2);
    EXPECT_EQ(first.size, QSize(640, 600));
    EXPECT_EQ(first.position, QPoint((screen[0].toInt() - 640) / 2, (screen[1].toInt() - 600) / 2));

    xdotool({"windowfocus", "--sync", first.id});
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitFor([&] { return visibleWindows(pid).size() == 2; })) << "New Window opened nothing";
    const QList<Window> both = visibleWindows(pid);
    const Window second = both[0].id == first.id ? both[1] : both[0];
    EXPECT_EQ(second.position, first.position + QPoint(24, 24));

    for (const Window& w : both) {
        xdotool({"windowfocus", "--sync", w.id});
        xdotool({"key", "--clearmodifiers", "ctrl+w"});
        const int left = int(both.size()) - int(&w - &both[0]) - 1;
        waitFor([&] {
            return visibleWindows(pid).size() == qsizetype(left) || app.state() == QProcess::NotRunning;
        });
        if (left > 0) {
            EXPECT_EQ(app.state(), QProcess::Running) << "quit with a window still open";
        }
    }
    ASSERT_TRUE(app.waitForFinished(60000)) << "still running after its last window closed";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

// One calculator per session bus: a second start hands over to the running one and ends, and the
// running one brings its minimized window back instead of opening another.
TEST(StandaloneCalculator, SecondStartFrontsTheRunningCalculatorAndEnds) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    const QString exe =
        tovrika::test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator";
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();

    if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "needs openbox";
    // Minimizing needs a window manager; openbox runs its start-up command once it manages the screen.
    QProcess windowManager;
    windowManager.start("openbox", {"--sm-disable", "--startup", "echo managing"});
    ASSERT_TRUE(windowManager.waitForReadyRead(30000)) << "openbox did not start";

    tovrika::test::PrivateBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty()) << "no private session bus";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted(30000));
    const qint64 pid = first.processId();
    ASSERT_TRUE(waitFor([&] { return visibleWindows(pid).size() == 1; }, 30000)) << "no window appeared";
    const QString window = visibleWindows(pid).first().id;
    // A minimize request sent before openbox manages the window is lost; managed, it gets the focus.
    ASSERT_TRUE(waitFor([&] { return xdotool({"getactivewindow"}) == window; }, 30000));
    xdotool({"windowminimize", window});
    ASSERT_TRUE(waitFor([&] { return visibleWindows(pid).isEmpty(); }, 30000)) << "the window stayed up";

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(waitFor([&] { return visibleWindows(pid).size() == 1; }, 30000))
        << "the running calculator's window did not come back";
    EXPECT_EQ(visibleWindows(pid).first().id, window) << "a new window instead of the running one";
    EXPECT_EQ(xdotool({"getactivewindow"}), window);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
    windowManager.terminate();
    windowManager.waitForFinished(30000);
}
