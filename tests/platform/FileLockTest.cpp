#include "platform/FileLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tovrika::platform;

// The kernel hands its lock table out a page at a time and lets go of it between pages: locks that
// come and go meanwhile shift the rows, and a reader that reads it once can miss the holder's row.
// The holder is named all the same while other programs take and drop locks all the time, with
// more locks than a page holds.
TEST(FileLockHolder, IsNamedWhileOtherLocksComeAndGo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileLock held(dir.filePath("lock"));
    ASSERT_TRUE(held.acquire(0));

    // Held longer than the churn, so they sit on both sides of the holder's row.
    std::vector<std::unique_ptr<FileLock>> steady;
    for (int i = 0; i < 300; ++i) {
        steady.push_back(std::make_unique<FileLock>(dir.filePath(QStringLiteral("steady-%1").arg(i))));
        ASSERT_TRUE(steady.back()->acquire(0));
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 4; ++t)
        churn.emplace_back([&, t] {
            std::vector<int> fds;
            for (int i = 0; i < 40; ++i)
                fds.push_back(::open(
                    QFile::encodeName(dir.filePath(QStringLiteral("churn-%1-%2").arg(t).arg(i))).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600));
            while (!stop) {
                for (const int fd : fds)
                    ::flock(fd, LOCK_EX | LOCK_NB);
                for (const int fd : fds)
                    ::flock(fd, LOCK_UN);
            }
            for (const int fd : fds)
                ::close(fd);
        });

    FileLock waiter(dir.filePath("lock"));
    ASSERT_FALSE(waiter.acquire(0));
    int missed = 0;
    constexpr int kLooks = 300;
    for (int i = 0; i < kLooks; ++i)
        if (waiter.holder() != std::optional<qint64>(QCoreApplication::applicationPid())) ++missed;
    stop = true;
    for (auto& t : churn)
        t.join();
    EXPECT_EQ(missed, 0) << "the holder went unnamed in " << missed << " of " << kLooks << " looks";
}
