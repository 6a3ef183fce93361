#include "app/StartupCleanup.h"
#include "platform/HelperRecords.h"
#include "platform/Paths.h"
#include "platform/linux/LinuxServices.h"
#include "support/RunningApp.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace tovrika::test {
namespace {

class StartupCleanupTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.bundle->set("/Applications/Tovrika.app",
                          QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}});
        tmp = platform::Paths::temporary();
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
        QDir(platform::HelperRecords::folder()).removeRecursively();
    }
    void makeFile(const QString& name, qint64 bytes, qint64 ageSeconds) {
        const QString path = tmp + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.flush();
        f.setFileTime(scheduler().currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(tmp + "/" + name); }
    StartupCleanup cleanup() { return cleanup(*world.processes); }
    StartupCleanup cleanup(platform::Processes& processes) {
        return {processes, *world.bundle, *world.workspace, scheduler(), world.instances.get()};
    }
    QString tmp;
};

const QString suiteHelper =
    "/Applications/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe";

platform::ProcessInfo process(qint64 pid, quint64 startTime, QString exe, QString command = {},
                              uint uid = 501) {
    platform::ProcessInfo info;
    info.pid = pid;
    info.parentPid = 1;
    info.uid = uid;
    info.startTime = startTime;
    info.executablePath = std::move(exe);
    info.command = command.isEmpty() ? info.executablePath : command;
    return info;
}

// An earlier copy (pid 100) wrote its helpers down, then ended. What became of each recorded
// process decides; helpers nobody here recorded, a running copy's helpers and another display's
// records are left alone.
TEST_F(StartupCleanupTest, KillsOnlyTheHelpersAnEndedCopyOfThisSessionLeftRunning) {
    enum class Then { runs, pidReused, ended, execedOther, otherUser };
    struct Case {
        qint64 pid;
        QString exe, command;
        Then then;
        bool killed;
    };
    const Case cases[] = {
        {10, suiteHelper, suiteHelper + " --model x", Then::runs, true},
        // A helper whose file an update replaced.
        {11, suiteHelper + " (deleted)", suiteHelper, Then::runs, true},
        // Without a readable executable the command's first word stands for it.
        {12, "", suiteHelper + " --model y", Then::runs, true},
        // The system gave the pid to a new process.
        {13, suiteHelper, suiteHelper, Then::pidReused, false},
        {14, suiteHelper, suiteHelper, Then::ended, false},
        // Same process, but it runs another program now; words in its arguments do not count.
        {15, suiteHelper, suiteHelper, Then::execedOther, false},
        {16, suiteHelper, suiteHelper, Then::otherUser, false},
    };
    world.processes->pid = 100;
    world.processes->addProcess(process(100, 5000, "/Applications/Tovrika.app/Contents/MacOS/Tovrika"));
    for (const Case& c : cases) {
        world.processes->addProcess(process(c.pid, 1000 + c.pid, c.exe, c.command));
        platform::HelperRecords::add(world.processes.get(), c.pid);
    }
    ASSERT_EQ(platform::HelperRecords::recordedByThisCopy(world.processes.get()).size(), std::size(cases));
    for (const Case& c : cases) {
        switch (c.then) {
        case Then::runs:
            break;
        case Then::pidReused:
            world.processes->addProcess(process(c.pid, 9000 + c.pid, c.exe));
            break;
        case Then::ended:
            world.processes->endProcess(c.pid);
            break;
        case Then::execedOther:
            world.processes->addProcess(process(c.pid, 1000 + c.pid, "/usr/bin/vim", "vim " + suiteHelper));
            break;
        case Then::otherUser:
            world.processes->addProcess(process(c.pid, 1000 + c.pid, c.exe, {}, 777));
            break;
        }
    }
    // A helper no copy of this session wrote down, as the same user's suite on another display has.
    world.processes->addProcess(process(20, 1020, suiteHelper));
    // The same copy's records on another display.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":97");
    world.processes->addProcess(process(21, 1021, suiteHelper));
    platform::HelperRecords::add(world.processes.get(), 21);
    qputenv("DISPLAY", display);
    // A copy of this session that still runs (the suite while the switcher edition starts).
    world.processes->pid = 200;
    world.processes->addProcess(process(200, 6000, "/Applications/Tovrika.app/Contents/MacOS/Tovrika"));
    world.processes->addProcess(process(30, 1030, suiteHelper));
    platform::HelperRecords::add(world.processes.get(), 30);

    world.processes->endProcess(100);
    world.processes->pid = 4242;
    cleanup().killOrphanedHelpers();
    QList<qint64> expected;
    for (const Case& c : cases)
        if (c.killed) expected.append(c.pid);
    EXPECT_EQ(world.processes->terminated(), expected);
    EXPECT_TRUE(log().contains("Tovrika cleanup: ended 3 orphaned speech helpers"))
        << log().lines().join('\n').toStdString();

    // The ended copy's records are gone; the running copy's stay and are taken once it ends.
    log().clear();
    cleanup().killOrphanedHelpers();
    EXPECT_EQ(world.processes->terminated(), expected);
    EXPECT_TRUE(log().lines().isEmpty());
    world.processes->endProcess(200);
    cleanup().killOrphanedHelpers();
    EXPECT_EQ(world.processes->terminated(), expected + QList<qint64>{30});
}

// The real process table and real signals: an earlier copy (a process started here) records a
// real helper and a shell carrying the helper's words, then ends.
class AsCopy : public platform::Processes {
public:
    platform::ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input,
                                double timeout) override {
        return real_.run(program, arguments, input, timeout);
    }
    std::unique_ptr<platform::ChildProcess> start(const platform::ChildLaunch& launch,
                                                  platform::ChildHandlers handlers, QString* error) override {
        return real_.start(launch, std::move(handlers), error);
    }
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override {
        return real_.startDetached(program, arguments);
    }
    std::optional<platform::ProcessInfo> find(qint64 pid) const override { return real_.find(pid); }
    bool terminate(qint64 pid, bool force) override { return real_.terminate(pid, force); }
    qint64 currentPid() const override { return pid ? pid : real_.currentPid(); }
    uint currentUid() const override { return real_.currentUid(); }

    qint64 pid = 0;

private:
    platform::linux_backend::QtProcesses real_;
};

TEST_F(StartupCleanupTest, RealProcessesOnlyTheRecordedHelperExecutableIsKilled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString helper = dir.path() + "/Tovrika.app/" + StartupCleanup::speechHelperPath;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).absolutePath()));
    ASSERT_TRUE(QFile::copy("/bin/sleep", helper));

    QProcess earlierCopy;
    earlierCopy.start("/bin/sleep", {"60"});
    QProcess bystander; // a shell whose arguments carry the helper's words and path
    bystander.start("/bin/sh", {"-c", "sleep 60; :", helper, "Tovrika.app", "/whisper/"});
    QProcess speech;
    speech.start(helper, {"60"});
    ASSERT_TRUE(earlierCopy.waitForStarted(60000));
    ASSERT_TRUE(bystander.waitForStarted(60000));
    ASSERT_TRUE(speech.waitForStarted(60000));

    auto processes = std::make_shared<AsCopy>();
    platform::install<platform::Processes>(processes);
    processes->pid = earlierCopy.processId();
    platform::HelperRecords::add(processes.get(), bystander.processId());
    platform::HelperRecords::add(processes.get(), speech.processId());
    ASSERT_EQ(platform::HelperRecords::recordedByThisCopy(processes.get()).size(), 2);
    processes->pid = 0;
    cleanup(*processes).killOrphanedHelpers();
    EXPECT_FALSE(log().contains("orphaned speech helpers")) << "its copy still runs";

    earlierCopy.kill();
    ASSERT_TRUE(earlierCopy.waitForFinished(60000));
    cleanup(*processes).killOrphanedHelpers();
    EXPECT_TRUE(speech.waitForFinished(60000));
    EXPECT_EQ(speech.exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_EQ(bystander.state(), QProcess::Running);
    EXPECT_TRUE(log().contains("Tovrika cleanup: ended 1 orphaned speech helpers"))
        << log().lines().join('\n').toStdString();
    bystander.kill();
    bystander.waitForFinished(60000);
    speech.kill();
    speech.waitForFinished(60000);
}

TEST_F(StartupCleanupTest, NothingToDoLogsNothing) {
    cleanup().killOrphanedHelpers();
    cleanup().terminateOtherInstances();
    cleanup().removeStaleTempFiles();
    EXPECT_TRUE(log().lines().isEmpty());
}

// The earlier copy is the owner of the edition's name on this session's bus. Applications that
// merely carry the same identifier (another session's copies, listed or not) are left alone.
TEST_F(StartupCleanupTest, OtherCopiesArePoliteFirstAndForcedAfterTheGrace) {
    world.workspace->launch(runningApp(500, "com.kolbar.tovrika"));
    world.workspace->launch(runningApp(501, "com.kolbar.quorrin"));
    world.instances->owners.insert("com.kolbar.tovrika", 500);
    world.instances->owners.insert("com.kolbar.quorrin", 501);
    cleanup().terminateOtherInstances();
    EXPECT_TRUE(log().contains("Tovrika cleanup: ended the earlier copy of the application"));
    EXPECT_FALSE(world.workspace->find(500)); // the polite request ended it in the sim
    EXPECT_TRUE(world.workspace->find(501)) << "the other edition";
    world.instances->release("com.kolbar.tovrika"); // it went and gave up its name
    scheduler().advance(2);
    EXPECT_TRUE(world.processes->terminated().isEmpty());
    EXPECT_EQ(world.instances->owner("com.kolbar.tovrika"), world.processes->pid) << "queued, then taken";

    // A copy that ignores the polite request (it still holds the name) is forced 1.5 s later.
    world.instances->owners.insert("com.kolbar.tovrika", 600);
    platform::ProcessInfo stubborn;
    stubborn.pid = 600;
    stubborn.uid = 501;
    world.processes->addProcess(stubborn);
    cleanup().terminateOtherInstances();
    scheduler().advance(1.4);
    EXPECT_TRUE(world.processes->terminated().isEmpty());
    scheduler().advance(0.2);
    EXPECT_EQ(world.processes->terminated(), QList<qint64>({600}));
}

TEST_F(StartupCleanupTest, CopiesOutsideThisSessionAreNeverEnded) {
    world.workspace->launch(runningApp(4242, "com.kolbar.tovrika"));
    cleanup().terminateOtherInstances();
    scheduler().advance(2);
    EXPECT_TRUE(world.workspace->find(4242));
    EXPECT_TRUE(world.processes->terminated().isEmpty());
    EXPECT_FALSE(log().contains("Tovrika cleanup: ended the earlier copy"));
    // This copy is the edition's owner now.
    EXPECT_EQ(world.instances->owner("com.kolbar.tovrika"), world.processes->pid);
    cleanup().terminateOtherInstances();
    EXPECT_FALSE(log().contains("Tovrika cleanup: ended the earlier copy")) << "its own name ends nothing";
}

TEST_F(StartupCleanupTest, RemovesOnlyStaleTopLevelItems) {
    makeFile("OstrevanTovrika-update.pkg", 3 * 1048576 + 10, 7200);
    makeFile("Tovrika-paste/a.png", 1000, 7200);
    makeFile("tovrika-dict-1.m4a", 500, 7200);
    makeFile("tovrika-dict-2.m4a", 500, 60);
    makeFile("sub/tovrika-dict-3.m4a", 500, 7200);
    makeFile("other.txt", 500, 7200);
    const time_t old = time_t(scheduler().currentDateTime().toSecsSinceEpoch() - 7200);
    struct utimbuf times {
        old, old
    };
    ASSERT_EQ(utime(QFile::encodeName(tmp + "/Tovrika-paste").constData(), &times), 0);
    cleanup().removeStaleTempFiles();
    EXPECT_FALSE(exists("OstrevanTovrika-update.pkg"));
    EXPECT_FALSE(exists("Tovrika-paste"));
    EXPECT_FALSE(exists("tovrika-dict-1.m4a"));
    EXPECT_TRUE(exists("tovrika-dict-2.m4a"));
    EXPECT_TRUE(exists("sub/tovrika-dict-3.m4a"));
    EXPECT_TRUE(exists("other.txt"));
    EXPECT_TRUE(log().contains("Tovrika cleanup: freed 3 MB in the temporary folder"));
}

TEST_F(StartupCleanupTest, AYoungUpdatePackageSurvivesAndASmallTotalLogsZero) {
    makeFile("OstrevanTovrika-update.pkg", 100, 60);
    makeFile("tovrika-dict-old.m4a", 100, 4000);
    cleanup().removeStaleTempFiles();
    EXPECT_TRUE(exists("OstrevanTovrika-update.pkg"));
    EXPECT_TRUE(log().contains("Tovrika cleanup: freed 0 MB in the temporary folder"));
}

// A settings writer killed half-way left its new file, clipboard texts and all; the one another
// running copy is writing at this moment (it holds it) stays.
TEST_F(StartupCleanupTest, UnfinishedSettingsFilesOfDeadWritersGoThoseBeingWrittenStay) {
    const QString prefs = platform::Paths::preferences();
    ASSERT_TRUE(QDir().mkpath(prefs));
    const QString domain = prefs + "/com.kolbar.tovrika.plist";
    for (const QString& path : {domain, domain + ".new-4242-3", domain + ".new-4243-0"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<plist>a copied password</plist>");
    }
    QProcess writer;
    writer.start("flock", {"-o", domain + ".new-4243-0", "-c", "echo held; read line"});
    ASSERT_TRUE(writer.waitForReadyRead(60000));
    cleanup().removeStaleTempFiles();
    EXPECT_FALSE(QFile::exists(domain + ".new-4242-3"));
    EXPECT_TRUE(QFile::exists(domain + ".new-4243-0"));
    EXPECT_TRUE(QFile::exists(domain));
    EXPECT_TRUE(log().contains("Tovrika cleanup: removed 1 unfinished settings files"))
        << log().lines().join('\n').toStdString();
    writer.kill();
    writer.waitForFinished(60000);
    for (const QString& path : {domain, domain + ".new-4243-0"})
        QFile::remove(path);
}

TEST_F(StartupCleanupTest, StoresLeftOpenByOlderVersionsBecomeOwnerOnly) {
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    auto make = [](const QString& path, mode_t mode) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755);
    };
    const mode_t oldMask = ::umask(022);
    const QString clipboard = platform::Paths::applicationSupport() + "/Clipboard";
    const QString recording = platform::Paths::recordings() + "/audiorec/Recording 1.m4a";
    const QString other = platform::Paths::documents() + "/letter.txt";
    for (const QString& path :
         {clipboard + "/index.json", clipboard + "/A.png",
          platform::Paths::preferences() + "/com.kolbar.tovrika.plist", recording, other})
        make(path, 0644);

    StartupCleanup::tightenPrivateStores();
    const struct {
        QString path;
        int mode;
    } expected[] = {{clipboard, 0700},
                    {clipboard + "/index.json", 0600},
                    {clipboard + "/A.png", 0600},
                    {platform::Paths::preferences(), 0700},
                    {platform::Paths::preferences() + "/com.kolbar.tovrika.plist", 0600},
                    {platform::Paths::recordings() + "/audiorec", 0700},
                    {recording, 0600},
                    {other, 0644},
                    {platform::Paths::documents(), 0755}};
    for (const auto& e : expected)
        EXPECT_EQ(mode(e.path), e.mode) << e.path.toStdString();
    EXPECT_TRUE(log().contains("Tovrika cleanup: 8 stored files and folders made private to this account"));
    ::umask(oldMask);
}

} // namespace
} // namespace tovrika::test
