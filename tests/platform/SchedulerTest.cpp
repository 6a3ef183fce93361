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
