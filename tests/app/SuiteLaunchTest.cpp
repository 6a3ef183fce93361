// Starts the real executable as the full suite, in a bundle of its own with an identifier no other
// copy carries (so its start-up clean-up can only ever find itself) and a temporary home.
#include "platform/PropertyList.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tovrika::test {
namespace {

class SuiteLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const QString contents = tmp.path() + "/Tovrika.app/Contents";
        ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
        exe = contents + "/MacOS/Tovrika";
        ASSERT_TRUE(QFile::copy(executablePath(), exe));
        identifier = QString("com.kolbar.tovrika.launchtest.p%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(platform::PropertyList::writeFile(contents + "/Info.plist",
                                                      QVariantMap{{"CFBundleIdentifier", identifier},
                                                                  {"CFBundleName", "Tovrika"},
                                                                  {"CFBundleExecutable", "Tovrika"}}));
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", tmp.path());
        env.insert("XDG_CONFIG_HOME", tmp.path() + "/.config");
        env.insert("XDG_DATA_HOME", tmp.path() + "/.local/share");
        env.insert("TMPDIR", tmp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("TOVRIKA_PROBE_ROLE");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override {
        for (QProcess* p : {&suite, &bus}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(30000)) p->kill();
            p->waitForFinished(30000);
        }
    }
    // A private session bus for the suite and everything started after it.
    void startBus() {
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(bus.waitForStarted(60000));
        ASSERT_TRUE(bus.waitForReadyRead(60000));
        busAddress = QString::fromUtf8(bus.readLine().trimmed());
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    }
    // Starts a second copy with these arguments and waits for it to end; returns its exit code
    // and fills `output` with what it printed.
    int secondStart(const QStringList& arguments, QString& output) {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, arguments);
        if (!second.waitForFinished(60000)) {
            second.kill();
            second.waitForFinished(30000);
            output = QString::fromUtf8(second.readAllStandardError());
            ADD_FAILURE() << "the second start kept running: " << output.toStdString();
            return -1;
        }
        output = QString::fromUtf8(second.readAllStandardError());
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    // Waits until the running suite takes a call on its loop, as a hand-over needs it to within the
    // second start's short limit (an empty list of addresses changes nothing).
    void waitUntilTheSuiteAnswers() {
        QDBusConnection client = QDBusConnection::connectToBus(busAddress, "suite-launch-ready");
        QDBusMessage call = QDBusMessage::createMethodCall(identifier, "/UrlEvents",
                                                           "com.kolbar.tovrika.UrlEvents", "openUrls");
        call << QStringList{};
        const QDBusMessage reply = client.call(call, QDBus::Block, 60000);
        QDBusConnection::disconnectFromBus("suite-launch-ready");
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QString prefsFile() const { return tmp.path() + "/.config/Tovrika/Preferences/" + identifier + ".plist"; }
    // Starts the suite and waits for its tap line (started, or not possible in this session);
    // returns what it logged.
    QString startSuite() {
        suite.setProcessEnvironment(env);
        suite.start(exe, {});
        EXPECT_TRUE(suite.waitForStarted(60000));
        QString err;
        QElapsedTimer clock;
        clock.start();
        while (!err.contains("Tovrika: event tap started") && !err.contains(noHooksLine) &&
               clock.elapsed() < 60000 && suite.state() == QProcess::Running) {
            suite.waitForReadyRead(200);
            err += QString::fromUtf8(suite.readAllStandardError());
        }
        return err;
    }
    // The value the settings file holds for `key` once `wanted` (or, by default, any value) is
    // there, or the last value seen when the deadline passes.
    QVariant storedSetting(const QString& key, const QVariant& wanted = {}) {
        QVariant stored;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            if (auto dict = platform::PropertyList::readFile(prefsFile())) stored = dict->toMap().value(key);
            if (wanted.isValid() ? stored == wanted : stored.isValid()) break;
            suite.waitForReadyRead(50);
        }
        return stored;
    }
    static constexpr const char* noHooksLine = "Tovrika: keyboard hooks are not supported in this session";
    QTemporaryDir tmp;
    QString exe, identifier, busAddress;
    QProcessEnvironment env;
    QProcess suite, bus;
};

TEST_F(SuiteLaunch, LogsItsLaunchLineAndKeepsRunning) {
    const QString err = startSuite();
    EXPECT_TRUE(err.contains(QString("Tovrika: launched, pid=%1, accessibility=true").arg(suite.processId())))
        << err.toStdString();
    // The tap runs wherever the start-up table found keyboard hooks, and only there.
    if (err.contains("EventTaps → x11 →"))
        EXPECT_TRUE(err.contains("Tovrika: event tap started")) << err.toStdString();
    else
        EXPECT_TRUE(err.contains(noHooksLine)) << err.toStdString();
    EXPECT_FALSE(err.contains("FAILED")) << err.toStdString();
    // Still running a moment later: the run loop holds it.
    EXPECT_FALSE(suite.waitForFinished(300));
    EXPECT_EQ(suite.state(), QProcess::Running);
}

// Without any display the keyboard hooks cannot exist: that is said once with the reason, and is
// neither a missing grant nor a failure to retry. The start-up table names what each service is.
TEST_F(SuiteLaunch, WithoutADisplaySaysOnceThatTheKeyboardHooksAreNotSupported) {
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    const QString err = startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running) << err.toStdString();
    EXPECT_EQ(err.count(noHooksLine), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QString(noHooksLine) + " (no display)")) << err.toStdString();
    for (const char* wrong : {"FAILED", "no accessibility", "event tap started"})
        EXPECT_FALSE(err.contains(wrong)) << wrong << "\n" << err.toStdString();
    for (const char* row : {"EventTaps → unsupported → no display", "WindowServer → unsupported → no display",
                            "Screens → qt → no display: the screens Qt knows", "Pasteboard → qt →"})
        EXPECT_TRUE(err.contains(row)) << row << "\n" << err.toStdString();
}

// A second start with a settings address hands it to the running suite over the session bus and
// ends; the running suite applies it.
TEST_F(SuiteLaunch, AnOpenedAddressReachesTheRunningSuite) {
    startBus();
    startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running);

    waitUntilTheSuiteAnswers();
    QProcess opener;
    opener.setProcessEnvironment(env);
    opener.start(exe, {"tovrika://settings?key=composerPanelEnabled&value=0"});
    if (!opener.waitForFinished(60000)) {
        opener.kill();
        opener.waitForFinished(30000);
        FAIL() << "the second start kept running: " << opener.readAllStandardError().toStdString();
    }
    EXPECT_EQ(opener.exitCode(), 0);
    const QString said = QString::fromUtf8(opener.readAllStandardError());
    EXPECT_FALSE(said.contains("Tovrika: launched")) << said.toStdString();
    EXPECT_TRUE(said.contains("this start handed it the addresses and ends")) << said.toStdString();

    EXPECT_EQ(storedSetting("composerPanelEnabled"), QVariant(false));
    EXPECT_EQ(suite.state(), QProcess::Running);
}

// A second start that finds the suite running never starts a suite of its own, whose clean-up would
// end the running one: not when it has nothing to hand over, and not when the running suite does
// not answer in time (here it is stopped outright).
TEST_F(SuiteLaunch, ASecondStartNeverEndsTheRunningSuite) {
    startBus();
    startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running);

    QString output;
    EXPECT_EQ(secondStart({}, output), 0);
    EXPECT_TRUE(output.contains("Tovrika is already running")) << output.toStdString();
    EXPECT_FALSE(output.contains("Tovrika: launched")) << output.toStdString();

    const pid_t pid = pid_t(suite.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const int code = secondStart({"tovrika://settings?key=composerPanelEnabled&value=0"}, output);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(output.contains("did not take the addresses in time")) << output.toStdString();
    EXPECT_FALSE(output.contains("Tovrika: launched")) << output.toStdString();
    // Past the clean-up's grace for other copies, the suite still runs.
    EXPECT_FALSE(suite.waitForFinished(60000))
        << "exit status " << suite.exitStatus() << ", code " << suite.exitCode() << "\n"
        << suite.readAllStandardError().toStdString();
    EXPECT_EQ(suite.state(), QProcess::Running);
}

// Switching the taskbar by address restarts the other system's Dock and clock with killall there;
// here the panel's adjustments are not supported: nothing is tried, so the machine's killall never runs.
TEST_F(SuiteLaunch, TheTaskbarSwitchNeverRunsTheMachinesKillall) {
    startBus();
    QString err = startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running);
    QString output;
    for (const char* value : {"1", "0"}) {
        waitUntilTheSuiteAnswers();
        ASSERT_EQ(secondStart({QString("tovrika:?key=taskbarEnabled&value=%1").arg(value)}, output), 0)
            << output.toStdString();
    }
    QElapsedTimer clock;
    clock.start();
    const QString refused =
        "Tovrika taskbar: the desktop panel's adjustments are not supported on this system";
    while (!err.contains(refused) && clock.elapsed() < 60000) {
        suite.waitForReadyRead(100);
        err += QString::fromUtf8(suite.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(refused)) << err.toStdString();
    EXPECT_FALSE(err.contains("killall Dock")) << err.toStdString();
    EXPECT_FALSE(err.contains("killall ControlCenter")) << err.toStdString();
    EXPECT_EQ(suite.state(), QProcess::Running);
}

// A burst of addresses is applied without rewriting the settings file for each one, so the suite
// stays free to take a later start's hand-over.
TEST_F(SuiteLaunch, ABurstOfAddressesDoesNotRewriteTheFileForEachOne) {
    startBus();
    startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running);

    QDBusConnection client = QDBusConnection::connectToBus(busAddress, "suite-launch-burst");
    ASSERT_TRUE(client.isConnected());
    constexpr int burst = 10000;
    for (int i = 0; i < burst; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(identifier, "/UrlEvents",
                                                           "com.kolbar.tovrika.UrlEvents", "openUrls");
        call << QStringList{QString("tovrika://settings?key=composerPanelEnabled&value=%1").arg(i % 2)};
        ASSERT_TRUE(client.send(call));
    }
    // Calls of one connection arrive in order: when this one is answered, the burst is applied.
    QDBusMessage last =
        QDBusMessage::createMethodCall(identifier, "/UrlEvents", "com.kolbar.tovrika.UrlEvents", "openUrls");
    last << QStringList{"tovrika://settings?key=composerPanelEnabled&value=0"};
    QDBusPendingCall pending = client.asyncCall(last, 120000);

    // Count the times the file was replaced, as far as sampling every millisecond sees them.
    int rewrites = 0;
    struct stat previous {};
    QElapsedTimer clock;
    clock.start();
    while (!pending.isFinished() && clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        struct stat now {};
        if (::stat(QFile::encodeName(prefsFile()).constData(), &now) == 0 &&
            (now.st_ino != previous.st_ino || now.st_ctim.tv_sec != previous.st_ctim.tv_sec ||
             now.st_ctim.tv_nsec != previous.st_ctim.tv_nsec)) {
            ++rewrites;
            previous = now;
        }
        QThread::usleep(500);
    }
    ASSERT_TRUE(pending.isFinished());
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    // Once per address would be 10,000 (about half of them seen by the sampling); the coalesced
    // store writes at most every 50 ms.
    EXPECT_LT(rewrites, burst / 20) << rewrites;

    QString output;
    waitUntilTheSuiteAnswers();
    EXPECT_EQ(secondStart({"tovrika://settings?key=composerPanelEnabled&value=1"}, output), 0)
        << output.toStdString();
    EXPECT_EQ(storedSetting("composerPanelEnabled", true), QVariant(true));
    EXPECT_EQ(suite.state(), QProcess::Running);
    QDBusConnection::disconnectFromBus("suite-launch-burst");
}

} // namespace
} // namespace tovrika::test
