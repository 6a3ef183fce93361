#include "app/StartupCleanup.h"
#include "platform/Paths.h"
#include "platform/linux/LinuxServices.h"
#include "support/RunningApp.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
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
    QString tmp;
};

TEST_F(StartupCleanupTest, KillsOnlyOrphanedSpeechHelpersOfTheSuite) {
    const QString helper =
        "/Applications/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe";
    struct Case {
        qint64 pid, parent;
        uint uid;
        QString exe, command;
        bool killed;
    };
    const Case cases[] = {
        {10, 1, 501, helper, helper + " --model x", true},
        // A helper whose file an update replaced.
        {11, 1, 501, helper + " (deleted)", helper, true},
        // Without a readable executable the command's first word stands for it.
        {12, 1, 501, "", helper + " --model y", true},
        // Its parent still runs.
        {20, 4242, 501, helper, helper, false},
        {21, 1, 501, "/opt/other/whisper/run", "/opt/other/whisper/run", false},
        {22, 1, 501, "/Applications/Tovrika.app/Contents/MacOS/Tovrika",
         "/Applications/Tovrika.app/Contents/MacOS/Tovrika", false},
        // Only words in the arguments: an unrelated shell or editor.
        {23, 1, 501, "/usr/bin/bash",
         "bash -c cd /Applications/Tovrika.app/Contents/Resources/whisper/ && ls", false},
        {24, 1, 501, "/usr/bin/vim", "vim " + helper, false},
        // A helper under another name or in another bundle.
        {25, 1, 501, "/Applications/Other.app/Contents/Resources/whisper/frozen/transcribe/transcribe", "x",
         false},
    };
    for (const Case& c : cases) {
        platform::ProcessInfo info;
        info.pid = c.pid;
        info.parentPid = c.parent;
        info.uid = c.uid;
        info.executablePath = c.exe;
        info.command = c.command;
        world.processes->addProcess(info);
    }
    StartupCleanup::killOrphanedHelpers();
    QList<qint64> expected;
    for (const Case& c : cases)
        if (c.killed) expected.append(c.pid);
    EXPECT_EQ(world.processes->terminated(), expected);
    EXPECT_TRUE(log().contains("Tovrika cleanup: снято 3 осиротевших процессов распознавания"))
        << log().lines().join('\n').toStdString();
}

TEST_F(StartupCleanupTest, AKillThatFailsIsNotCounted) {
    platform::ProcessInfo info;
    info.pid = 30;
    info.parentPid = 1;
    info.uid = 777; // not ours: the platform refuses to signal it
    info.executablePath = "/Applications/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe";
    info.command = info.executablePath;
    world.processes->addProcess(info);
    StartupCleanup::killOrphanedHelpers();
    EXPECT_TRUE(world.processes->terminated().isEmpty());
    EXPECT_FALSE(log().contains("Tovrika cleanup: снято")) << log().lines().join('\n').toStdString();
}

// The real process table and real signals. Processes started here have this test as their parent,
// so the view reports them as orphans, which is what the clean-up looks for.
class OrphanView : public platform::Processes {
public:
    explicit OrphanView(QList<qint64> orphans) : orphans_(std::move(orphans)) {}
    platform::ProcessResult run(const QString& program, const QStringList& arguments, const QByteArray& input,
                                double timeout) override {
        return real_.run(program, arguments, input, timeout);
    }
    std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) override {
        return real_.startDetached(program, arguments);
    }
    QList<platform::ProcessInfo> list() const override {
        QList<platform::ProcessInfo> out = real_.list();
        for (auto& p : out)
            if (orphans_.contains(p.pid)) p.parentPid = 1;
        return out;
    }
    bool terminate(qint64 pid, bool force) override { return real_.terminate(pid, force); }
    qint64 currentPid() const override { return real_.currentPid(); }
    uint currentUid() const override { return real_.currentUid(); }

private:
    platform::linux_backend::QtProcesses real_;
    QList<qint64> orphans_;
};

TEST_F(StartupCleanupTest, RealProcessesOnlyTheHelperExecutableIsKilled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString helper =
        dir.path() + "/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).absolutePath()));
    ASSERT_TRUE(QFile::copy("/bin/sleep", helper));

    QProcess bystander; // a shell whose arguments carry the helper's words and path
    bystander.start("/bin/sh", {"-c", "sleep 30; :", helper, "Tovrika.app", "/whisper/"});
    QProcess speech;
    speech.start(helper, {"30"});
    ASSERT_TRUE(bystander.waitForStarted(60000));
    ASSERT_TRUE(speech.waitForStarted(60000));

    platform::install<platform::Processes>(
        std::make_shared<OrphanView>(QList<qint64>{bystander.processId(), speech.processId()}));
    StartupCleanup::killOrphanedHelpers();

    EXPECT_TRUE(speech.waitForFinished(60000));
    EXPECT_EQ(speech.exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_FALSE(bystander.waitForFinished(300));
    EXPECT_EQ(bystander.state(), QProcess::Running);
    EXPECT_TRUE(log().contains("Tovrika cleanup: снято 1 осиротевших процессов распознавания"))
        << log().lines().join('\n').toStdString();
    bystander.kill();
    bystander.waitForFinished(60000);
    speech.kill();
    speech.waitForFinished(60000);
}

TEST_F(StartupCleanupTest, NothingToDoLogsNothing) {
    StartupCleanup::killOrphanedHelpers();
    StartupCleanup::terminateOtherInstances();
    StartupCleanup::removeStaleTempFiles();
    EXPECT_TRUE(log().lines().isEmpty());
}

TEST_F(StartupCleanupTest, OtherCopiesArePoliteFirstAndForcedAfterTheGrace) {
    world.workspace->launch(runningApp(500, "com.kolbar.tovrika"));
    world.workspace->launch(runningApp(501, "com.kolbar.quorrin"));
    world.workspace->launch(runningApp(502, ""));
    world.workspace->launch(runningApp(4242, "com.kolbar.tovrika"));
    StartupCleanup::terminateOtherInstances();
    EXPECT_TRUE(log().contains("Tovrika cleanup: завершено 1 прежних копий приложения"));
    EXPECT_FALSE(world.workspace->find(500)); // the polite request ended it in the sim
    // A copy that ignores the polite request (it is still listed afterwards) is forced 1.5 s later.
    world.workspace->launch(runningApp(600, "com.kolbar.tovrika"));
    platform::ProcessInfo stubborn;
    stubborn.pid = 600;
    stubborn.uid = 501;
    world.processes->addProcess(stubborn);
    StartupCleanup::terminateOtherInstances();
    world.workspace->launch(runningApp(600, "com.kolbar.tovrika"));
    scheduler().advance(1.4);
    EXPECT_TRUE(world.processes->terminated().isEmpty());
    scheduler().advance(0.2);
    EXPECT_EQ(world.processes->terminated(), QList<qint64>({600}));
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
    StartupCleanup::removeStaleTempFiles();
    EXPECT_FALSE(exists("OstrevanTovrika-update.pkg"));
    EXPECT_FALSE(exists("Tovrika-paste"));
    EXPECT_FALSE(exists("tovrika-dict-1.m4a"));
    EXPECT_TRUE(exists("tovrika-dict-2.m4a"));
    EXPECT_TRUE(exists("sub/tovrika-dict-3.m4a"));
    EXPECT_TRUE(exists("other.txt"));
    EXPECT_TRUE(log().contains("Tovrika cleanup: освобождено 3 МБ во временном каталоге"));
}

TEST_F(StartupCleanupTest, AYoungUpdatePackageSurvivesAndASmallTotalLogsZero) {
    makeFile("OstrevanTovrika-update.pkg", 100, 60);
    makeFile("tovrika-dict-old.m4a", 100, 4000);
    StartupCleanup::removeStaleTempFiles();
    EXPECT_TRUE(exists("OstrevanTovrika-update.pkg"));
    EXPECT_TRUE(log().contains("Tovrika cleanup: освобождено 0 МБ во временном каталоге"));
}

} // namespace
} // namespace tovrika::test
