// The stand-alone calculator started by the superuser on its own X server, with none of the web
// engine's switches in its environment: restored in the spreadsheet mode, its window and the
// page's renderer come up and it closes normally; a mode whose opening never finished is not
// restored.
#include "X11Session.h"
#include "platform/PropertyList.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using tovrika::test::X11Session;

namespace {

// Every process below `root` with its parent, from the parent ids in /proc.
QList<std::pair<qint64, qint64>> descendants(qint64 root) {
    std::multimap<qint64, qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1) children.emplace(after[1].toLongLong(), pid);
    }
    QList<std::pair<qint64, qint64>> out;
    QList<qint64> todo{root};
    while (!todo.isEmpty()) {
        const qint64 p = todo.takeFirst();
        for (auto [it, end] = children.equal_range(p); it != end; ++it) {
            out.append({it->second, p});
            todo << it->second;
        }
    }
    return out;
}

// A page's renderer is forked from one of the engine's zygotes (and keeps its command line), so
// it is an engine process whose parent is not the program itself.
bool hasRenderer(qint64 pid) {
    for (const auto& [child, parent] : descendants(pid)) {
        QFile cmdline(QString("/proc/%1/cmdline").arg(child));
        if (parent != pid && cmdline.open(QIODevice::ReadOnly) &&
            cmdline.readAll().contains("QtWebEngineProcess"))
            return true;
    }
    return false;
}

class CalculatorAsRoot : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs as the superuser only";
        if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("wmctrl").isEmpty())
            GTEST_SKIP() << "needs xdotool and wmctrl";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(home.isValid());
        prefs = home.path() + "/.config/Tovrika/Preferences/com.kolbar.ostrevan-calculator.plist";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(prefs).path()));
        exe = tovrika::test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator";
        ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    }
    void TearDown() override {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000)) app.kill();
            app.waitForFinished(2000);
        }
    }
    void writePrefs(const QVariantMap& values) {
        QFile f(prefs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tovrika::platform::PropertyList::toXml(values));
    }
    QVariantMap storedPrefs() const {
        const auto v = tovrika::platform::PropertyList::readFile(prefs);
        return v ? v->toMap() : QVariantMap();
    }
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program alone must make the engine start for the superuser.
        env.remove("QTWEBENGINE_DISABLE_SANDBOX");
        env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("DISPLAY", session.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(exe, {});
        ASSERT_TRUE(app.waitForStarted(5000));
    }
    QString window() const {
        return session
            .run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(app.processId()), "--name",
                             "^Ostrevan Calculator$"})
            .section('\n', 0, 0)
            .trimmed();
    }
    void closeAndExpectCleanExit() {
        session.run("wmctrl", {"-i", "-c", window()});
        ASSERT_TRUE(X11Session::waitFor([this] { return app.state() == QProcess::NotRunning; }, 30));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }

    X11Session session{true, "1280x1024"};
    QTemporaryDir home;
    QString prefs, exe;
    QProcess app;
};

} // namespace

TEST_F(CalculatorAsRoot, SpreadsheetModeStartsItsWebView) {
    writePrefs({{"calcLastMode", qlonglong(11)}});
    start();
    ASSERT_TRUE(
        X11Session::waitFor([this] { return app.state() != QProcess::Running || !window().isEmpty(); }, 60));
    ASSERT_EQ(app.state(), QProcess::Running) << "ended before its window showed";
    EXPECT_TRUE(X11Session::waitFor(
        [this] { return app.state() != QProcess::Running || hasRenderer(app.processId()); }, 60))
        << "the page's renderer never started";
    ASSERT_EQ(app.state(), QProcess::Running) << "ended while the web view started";
    EXPECT_FALSE(window().isEmpty());
    const QVariantMap stored = storedPrefs();
    EXPECT_EQ(stored.value("calcLastMode"), qlonglong(11));
    EXPECT_FALSE(stored.contains("calcOpeningMode")) << "the spreadsheet's opening did not finish";
    closeAndExpectCleanExit();
}

// As left by a process that ended while building the spreadsheet it had restored.
TEST_F(CalculatorAsRoot, AModeWhoseOpeningDidNotFinishIsNotRestored) {
    writePrefs({{"calcLastMode", qlonglong(11)}, {"calcOpeningMode", qlonglong(11)}});
    start();
    ASSERT_TRUE(
        X11Session::waitFor([this] { return app.state() != QProcess::Running || !window().isEmpty(); }, 60));
    ASSERT_EQ(app.state(), QProcess::Running);
    EXPECT_TRUE(X11Session::waitFor(
        [this] {
            const QVariantMap stored = storedPrefs();
            return stored.value("calcLastMode") == QVariant(qlonglong(0)) &&
                   !stored.contains("calcOpeningMode");
        },
        30))
        << tovrika::platform::PropertyList::toXml(storedPrefs()).toStdString();
    EXPECT_FALSE(hasRenderer(app.processId())) << "the spreadsheet was built again";
    closeAndExpectCleanExit();
}
