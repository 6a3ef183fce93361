#pragma once
#include "platform/Scheduler.h"
#include <deque>
#include <map>
#include <mutex>

namespace tovrika::platform::sim {

// A scheduler on a virtual clock: nothing runs until the test calls runPending() or advance().
class VirtualScheduler : public Scheduler {
public:
    void async(Task task) override;
    TimerId after(double seconds, Task task) override;
    TimerId repeating(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override { return now_; }
    // Starts at 2026-01-05 09:00:00 UTC and moves with advance().
    QDateTime currentDateTime() const override;
    void setCurrentDateTime(const QDateTime& dateTime);

    // Runs queued async tasks (and those they queue) until none is left.
    void runPending();
    // Moves the clock forward, running async tasks and every timer that falls due, in time order.
    void advance(double seconds);
    std::size_t pendingTimers() const;
    bool isScheduled(TimerId id) const;

private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        Task task;
    };
    mutable std::recursive_mutex mutex_;
    std::deque<Task> queue_;
    std::map<TimerId, Timer> timers_;
    TimerId next_ = 1;
    double now_ = 1000.0;
    // The wall clock read wallBaseMs_ (ms since the epoch) when the virtual clock read wallBaseNow_.
    qint64 wallBaseMs_ = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    double wallBaseNow_ = 1000.0;
};

} // namespace tovrika::platform::sim
