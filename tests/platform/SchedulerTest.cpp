#include "platform/linux/QtScheduler.h"
#include "platform/sim/VirtualScheduler.h"

#include <gtest/gtest.h>
#include <vector>

using tovrika::platform::sim::VirtualScheduler;

TEST(VirtualScheduler, RunsTimersInTimeOrderOnTheVirtualClock) {
    VirtualScheduler s;
    std::vector<std::pair<std::string, double>> ran;
    const double t0 = s.now();
    s.after(1.5, [&] { ran.push_back({"b", s.now() - t0}); });
    s.after(0.5, [&] { ran.push_back({"a", s.now() - t0}); });
    s.async([&] { ran.push_back({"async", s.now() - t0}); });
    auto cancelled = s.after(0.7, [&] { ran.push_back({"cancelled", 0}); });
    s.cancel(cancelled);
    s.advance(1.0);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, "async");
    EXPECT_EQ(ran[1].first, "a");
    EXPECT_DOUBLE_EQ(ran[1].second, 0.5);
    EXPECT_DOUBLE_EQ(s.now() - t0, 1.0);
    s.advance(1.0);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_DOUBLE_EQ(ran[2].second, 1.5);
}

TEST(VirtualScheduler, RepeatingTimersFireEachIntervalUntilCancelled) {
    VirtualScheduler s;
    int count = 0;
    auto id = s.repeating(1.5, [&] { ++count; });
    s.advance(4.6);
    EXPECT_EQ(count, 3);
    s.cancel(id);
    s.advance(10);
    EXPECT_EQ(count, 3);
}

TEST(VirtualScheduler, TasksScheduledByTasksRunWhenTheyFallDue) {
    VirtualScheduler s;
    std::vector<double> at;
    const double t0 = s.now();
    s.after(1.0, [&] {
        at.push_back(s.now() - t0);
        s.after(1.0, [&] { at.push_back(s.now() - t0); });
        s.async([&] { at.push_back(-1); });
    });
    s.advance(3);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_DOUBLE_EQ(at[0], 1.0);
    EXPECT_EQ(at[1], -1);
    EXPECT_DOUBLE_EQ(at[2], 2.0);
}

TEST(VirtualScheduler, TheWallClockMovesOnlyWithTheVirtualClock) {
    VirtualScheduler s;
    const QDateTime start = s.currentDateTime();
    EXPECT_EQ(start.toUTC(), QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(s.currentDateTime(), start); // no real time passes in a test
    QDateTime seenByTimer;
    s.after(90.5, [&] { seenByTimer = s.currentDateTime(); });
    s.advance(3600);
    EXPECT_EQ(seenByTimer, start.addMSecs(90500));
    EXPECT_EQ(s.currentDateTime(), start.addSecs(3600));
    s.setCurrentDateTime(QDateTime(QDate(2027, 2, 28), QTime(23, 59, 59), Qt::UTC));
    s.advance(1);
    EXPECT_EQ(s.currentDateTime().toUTC(), QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC));
}

TEST(QtScheduler, TheWallClockIsTheRealOne) {
    tovrika::platform::linux_backend::QtScheduler s;
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = s.currentDateTime();
    EXPECT_LE(before.msecsTo(now), 1000);
    EXPECT_GE(before.msecsTo(now), 0);
}
