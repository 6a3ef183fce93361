#include "app/StartupCleanup.h"
#include "platform/Paths.h"
#include "support/RunningApp.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <ctime>
#include <utime.h>

namespace tovrika::test {
namespace {

class StartupCleanupTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.bundle->set("/Applications/Tovrika.app", QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}});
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
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(tmp + "/" + name); }
    QString tmp;
};

TEST_F(StartupCleanupTest, KillsOnlyOrphanedSpeechHelpersOfTheSuite) {
    auto add = [&](qint64 pid, qint64 parent, const char* command) {
        platform::ProcessInfo info;
        info.pid = pid;
        info.parentPid = parent;
        info.uid = 501;
        info.command = command;
        world.processes->addProcess(info);
    };
    add(10, 1, "/Applications/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe --model x");
    add(11, 4242, "/Applications/Tovrika.app/Contents/Resources/whisper/frozen/transcribe/transcribe");
    add(12, 1, "/opt/other/whisper/run");
    add(13, 1, "/Applications/Tovrika.app/Contents/MacOS/Tovrika");
    StartupCleanup::killOrphanedHelpers();
    EXPECT_EQ(world.processes->terminated(), QList<qint64>({10}));
    EXPECT_TRUE(log().contains("Tovrika cleanup: снято 1 осиротевших процессов распознавания"));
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
    const time_t old = time(nullptr) - 7200;
    struct utimbuf times {old, old};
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
