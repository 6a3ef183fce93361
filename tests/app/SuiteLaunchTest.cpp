// Starts the real executable as the full suite, in a bundle of its own with an identifier no other
// copy carries (so its start-up clean-up can only ever find itself) and a temporary home.
#include "platform/PropertyList.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        ASSERT_TRUE(platform::PropertyList::writeFile(
            contents + "/Info.plist", QVariantMap{{"CFBundleIdentifier", identifier}, {"CFBundleName", "Tovrika"},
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
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
    }
    // Starts the suite and waits for its tap line; returns what it logged.
    QString startSuite() {
        suite.setProcessEnvironment(env);
        suite.start(exe, {});
        EXPECT_TRUE(suite.waitForStarted(10000));
        QString err;
        QElapsedTimer clock;
        clock.start();
        while (!err.contains("Tovrika: event tap started") && clock.elapsed() < 15000 &&
               suite.state() == QProcess::Running) {
            suite.waitForReadyRead(200);
            err += QString::fromUtf8(suite.readAllStandardError());
        }
        return err;
    }
    QTemporaryDir tmp;
    QString exe, identifier;
    QProcessEnvironment env;
    QProcess suite, bus;
};

TEST_F(SuiteLaunch, LogsItsLaunchLineAndKeepsRunning) {
    const QString err = startSuite();
    EXPECT_TRUE(err.contains(QString("Tovrika: launched, pid=%1, accessibility=true").arg(suite.processId())))
        << err.toStdString();
    EXPECT_TRUE(err.contains("Tovrika: event tap started")) << err.toStdString();
    // Still running a moment later: the run loop holds it.
    EXPECT_FALSE(suite.waitForFinished(300));
    EXPECT_EQ(suite.state(), QProcess::Running);
}

// A second start with a settings address hands it to the running suite over the session bus and
// ends; the running suite applies it.
TEST_F(SuiteLaunch, AnOpenedAddressReachesTheRunningSuite) {
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine().trimmed()));
    startSuite();
    ASSERT_EQ(suite.state(), QProcess::Running);

    QProcess opener;
    opener.setProcessEnvironment(env);
    opener.start(exe, {"tovrika://settings?key=composerPanelEnabled&value=0"});
    if (!opener.waitForFinished(15000)) {
        opener.kill();
        opener.waitForFinished(2000);
        FAIL() << "the second start kept running: " << opener.readAllStandardError().toStdString();
    }
    EXPECT_EQ(opener.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(opener.readAllStandardError()).contains("Tovrika: launched"));

    const QString prefs = tmp.path() + "/.config/Tovrika/Preferences/" + identifier + ".plist";
    QVariant stored;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (auto dict = platform::PropertyList::readFile(prefs)) stored = dict->toMap().value("composerPanelEnabled");
        if (stored.isValid()) break;
        suite.waitForReadyRead(50);
    }
    EXPECT_EQ(stored, QVariant(false));
    EXPECT_EQ(suite.state(), QProcess::Running);
}

} // namespace
} // namespace tovrika::test
