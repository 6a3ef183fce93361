// scripts/run-app.sh on a virtual display of its own: whichever way the script is interrupted, every
// process it started (the X server, window manager, tray host, session bus and the suite) ends.
// Runs the built executable in a bundle with an identifier no other copy carries, and a temporary
// home, so the suite's start-up clean-up can only ever find itself.
#include "app/StatusMenu.h"
#include "platform/PropertyList.h"
#include "support/PrivateBus.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tovrika::test {
namespace {

// A process that exists and is not a zombie waiting for its reaper.
bool alive(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0) return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

struct Interruption {
    const char* name;
    int signal;
    bool wholeGroup; // as the terminal sends Ctrl-C: to every process of the foreground group
    int times;
    int exitCode;
};

void PrintTo(const Interruption& i, std::ostream* os) {
    *os << i.name;
}

class RunScriptSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const QString contents = tmp.path() + "/build/bundles/Tovrika.app/Contents";
        ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
        ASSERT_TRUE(QFile::copy(executablePath(), contents + "/MacOS/Tovrika"));
        const QString identifier =
            QString("com.kolbar.tovrika.runscripttest.p%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(platform::PropertyList::writeFile(contents + "/Info.plist",
                                                      QVariantMap{{"CFBundleIdentifier", identifier},
                                                                  {"CFBundleName", "Tovrika"},
                                                                  {"CFBundleExecutable", "Tovrika"}}));
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                 "TOVRIKA_PROBE_ROLE"})
            env.remove(name);
        env.insert("HOME", tmp.path());
        env.insert("XDG_CONFIG_HOME", tmp.path() + "/.config");
        env.insert("XDG_DATA_HOME", tmp.path() + "/.local/share");
        env.insert("TMPDIR", tmp.path());
        env.insert("TOVRIKA_RUN_DISPLAY", "auto");
        env.insert("TOVRIKA_RUN_PIDS", pidsFile());
        script.setProcessChannelMode(QProcess::MergedChannels);
        // A process group of its own, as a shell's foreground job has.
        script.setChildProcessModifier([] { ::setpgid(0, 0); });
    }
    void TearDown() override {
        // Whatever the test left behind is ended here, so a failure costs no stray X server.
        if (script.state() != QProcess::NotRunning) {
            script.kill();
            script.waitForFinished(5000);
        }
        for (qint64 pid : started().values())
            if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
    }
    QString pidsFile() const { return tmp.path() + "/pids"; }
    QMap<QString, qint64> started() const {
        QMap<QString, qint64> pids;
        QFile f(pidsFile());
        if (!f.open(QIODevice::ReadOnly)) return pids;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2) pids.insert(QString::fromUtf8(parts[0]), parts[1].toLongLong());
        }
        return pids;
    }

    void startScript() {
        script.setProcessEnvironment(env);
        script.start("bash", {QStringLiteral(TOVRIKA_SOURCE_DIR "/scripts/run-app.sh"), tmp.path() + "/build",
                              "suite"});
        ASSERT_TRUE(script.waitForStarted(30000));
    }
    // Reads the script's output until it holds `line` `times` times.
    bool waitForOutput(const QString& line, int times = 1) {
        QDeadlineTimer deadline(90000);
        while (output.count(line) < times && !deadline.hasExpired() && script.state() == QProcess::Running) {
            script.waitForReadyRead(200);
            output += QString::fromUtf8(script.readAll());
        }
        return output.count(line) >= times;
    }
    // Ends the script as the terminal's Ctrl-C does and checks that everything it started ended.
    void pressCtrlC() {
        const QMap<QString, qint64> pids = started();
        ASSERT_EQ(::kill(-pid_t(script.processId()), SIGINT), 0);
        ASSERT_TRUE(script.waitForFinished(60000)) << "the script kept running";
        output += QString::fromUtf8(script.readAll());
        EXPECT_EQ(script.exitCode(), 130) << output.toStdString();
        expectGone(pids);
    }
    void expectGone(const QMap<QString, qint64>& pids) {
        // Orphans go to the system's reaper, which may take a moment.
        for (auto it = pids.begin(); it != pids.end(); ++it) {
            QDeadlineTimer gone(30000);
            while (alive(it.value()) && !gone.hasExpired())
                QThread::msleep(50);
            EXPECT_FALSE(alive(it.value()))
                << it.key().toStdString() << " (pid " << it.value() << ") is left";
        }
    }

    // The script ends as soon as it has failed, with status 1, before any suite has started.
    void expectFailed() {
        ASSERT_TRUE(script.waitForFinished(60000)) << "the script kept running\n" << output.toStdString();
        output += QString::fromUtf8(script.readAll());
        EXPECT_EQ(script.exitCode(), 1) << output.toStdString();
        EXPECT_FALSE(output.contains("Tovrika: launched")) << output.toStdString();
    }
    // The display the script says it started, ":N".
    QString display() const {
        static const QRegularExpression said("runs on virtual display (:\\d+);");
        return said.match(output).captured(1);
    }

    QTemporaryDir tmp;
    QProcessEnvironment env;
    QProcess script;
    QString output;
};

class RunScript : public RunScriptSession, public ::testing::WithParamInterface<Interruption> {};

TEST_P(RunScript, EndsEverythingItStarted) {
    const Interruption& how = GetParam();
    startScript();
    // Up when the suite has logged its start.
    ASSERT_TRUE(waitForOutput("Tovrika: launched")) << output.toStdString();
    const QMap<QString, qint64> pids = started();
    for (const char* name : {"Xvfb", "suite"})
        ASSERT_TRUE(pids.contains(name)) << name;
    for (auto it = pids.begin(); it != pids.end(); ++it)
        ASSERT_TRUE(alive(it.value())) << it.key().toStdString();

    const pid_t group = pid_t(script.processId());
    for (int i = 0; i < how.times; ++i) {
        if (i) QThread::msleep(100); // a second press while the first is being handled
        ASSERT_EQ(how.wholeGroup ? ::kill(-group, how.signal) : ::kill(group, how.signal), 0);
    }
    ASSERT_TRUE(script.waitForFinished(60000)) << "the script kept running";
    output += QString::fromUtf8(script.readAll());
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(script.exitCode(), how.exitCode) << output.toStdString();
    expectGone(pids);
}

// A pid's parent and process group, from /proc.
struct Lineage {
    qint64 parent = 0;
    qint64 group = 0;
};

Lineage lineageOf(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    // After the name in parentheses: state, parent, group.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 3) return {};
    return {fields[1].toLongLong(), fields[2].toLongLong()};
}

// A restart from the suite's status menu, clicked in the script's tray: the next copy is the
// script's child in its process group, on the display the script keeps up, and Ctrl-C still ends it
// with everything else.
TEST_F(RunScriptSession, ARestartStaysInTheScriptsSession) {
    startScript();
    ASSERT_TRUE(waitForOutput("Tovrika: event tap started")) << output.toStdString();
    const qint64 first = started().value("suite");
    ASSERT_FALSE(display().isEmpty()) << output.toStdString();
    const StatusMenu menu{{}, display()};
    const QStringList icon{"search", "--onlyvisible", "--pid", QString::number(first), "--name", "^Tovrika$"};
    ASSERT_TRUE(waitFor([&] { return !menu.xdotool(icon).isEmpty(); })) << "no tray icon\n"
                                                                        << output.toStdString();

    const QString failed = menu.choose(first, StatusMenu::restart);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    ASSERT_TRUE(waitForOutput("Tovrika: event tap started", 2)) << output.toStdString();
    EXPECT_TRUE(output.contains("Tovrika: restart: the launcher starts the next copy"))
        << output.toStdString();
    const QMap<QString, qint64> pids = started();
    const qint64 next = pids.value("suite");
    EXPECT_NE(next, first);
    EXPECT_FALSE(alive(first));
    for (auto it = pids.begin(); it != pids.end(); ++it)
        EXPECT_TRUE(alive(it.value())) << it.key().toStdString() << " ended with the first copy";
    const Lineage lineage = lineageOf(next);
    EXPECT_EQ(lineage.parent, script.processId()) << "the next copy is not the script's child";
    EXPECT_EQ(lineage.group, script.processId()) << "the next copy left the script's process group";
    EXPECT_EQ(script.state(), QProcess::Running);

    pressCtrlC();
}

// A display that another server holds is not taken over: the script says so and starts nothing on
// it, where it once trusted the other server's socket and put its window manager and suite there.
TEST_F(RunScriptSession, ADisplayHeldByAnotherServerIsLeftAlone) {
    QProcess other;
    QTemporaryDir fifoDir;
    ASSERT_TRUE(fifoDir.isValid());
    const QString ready = fifoDir.path() + "/displayfd";
    // The number comes from the server, so no other test can be given the same one.
    other.start("sh", {"-c", "exec Xvfb -nolisten tcp -noreset -displayfd 3 3>\"$0\"", ready});
    ASSERT_TRUE(other.waitForStarted(30000));
    QString number;
    ASSERT_TRUE(waitFor([&] {
        QFile f(ready);
        if (f.open(QIODevice::ReadOnly)) number = QString::fromUtf8(f.readAll()).trimmed();
        return !number.isEmpty() || other.state() != QProcess::Running;
    }));
    ASSERT_FALSE(number.isEmpty()) << other.readAllStandardError().toStdString();

    env.insert("TOVRIKA_RUN_DISPLAY", number);
    startScript();
    expectFailed();
    EXPECT_TRUE(output.contains("Xvfb could not start a display (from :" + number + ")"))
        << output.toStdString();
    EXPECT_EQ(other.state(), QProcess::Running) << "the other display's server ended";
    EXPECT_FALSE(started().contains("openbox")) << output.toStdString();
    QProcess wm;
    wm.start("xprop", {"-display", ":" + number, "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"});
    ASSERT_TRUE(wm.waitForFinished(30000));
    EXPECT_FALSE(wm.readAllStandardOutput().contains("window id")) << "a window manager was started on it";
    other.terminate();
    other.waitForFinished(10000);
}

// A window manager that cannot start is named with what it said, instead of a suite on a desktop
// without one; the X server the script started ends with it.
TEST_F(RunScriptSession, AHelperThatCannotStartIsNamed) {
    const QString bin = tmp.path() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile fake(bin + "/openbox");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\necho 'openbox: no screen to manage' >&2\nexit 1\n");
    fake.close();
    ASSERT_TRUE(fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner));
    env.insert("PATH", bin + ":" + env.value("PATH"));

    startScript();
    expectFailed();
    EXPECT_TRUE(output.contains("the window manager (openbox) did not start on :")) << output.toStdString();
    EXPECT_TRUE(output.contains("openbox: no screen to manage")) << output.toStdString();
    const QMap<QString, qint64> pids = started();
    ASSERT_TRUE(pids.contains("Xvfb"));
    expectGone(pids);
}

INSTANTIATE_TEST_SUITE_P(Interruptions, RunScript,
                         ::testing::Values(Interruption{"CtrlC", SIGINT, true, 1, 130},
                                           Interruption{"CtrlCTwice", SIGINT, true, 2, 130},
                                           Interruption{"Terminate", SIGTERM, false, 1, 143},
                                           Interruption{"HangUp", SIGHUP, false, 1, 129}),
                         [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.name; });

} // namespace
} // namespace tovrika::test
