#include "platform/sim/VirtualScheduler.h"

#include <cmath>
#include <limits>

namespace tovrika::platform::sim {

void VirtualScheduler::async(Task task) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
}

TimerId VirtualScheduler::after(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = next_++;
    timers_.emplace(id, Timer{now_ + std::max(0.0, seconds), 0.0, std::move(task)});
    return id;
}

TimerId VirtualScheduler::repeating(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = next_++;
    double interval = std::max(seconds, 1e-6);
    timers_.emplace(id, Timer{now_ + interval, interval, std::move(task)});
    return id;
}

void VirtualScheduler::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

void VirtualScheduler::runPending() {
    for (int guard = 0; guard < 1000000; ++guard) {
        Task t;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            t = std::move(queue_.front());
            queue_.pop_front();
        }
        t();
    }
}

void VirtualScheduler::advance(double seconds) {
    const double target = now_ + std::max(0.0, seconds);
    runPending();
    for (;;) {
        TimerId chosen = 0;
        double due = std::numeric_limits<double>::infinity();
        Task task;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, t] : timers_)
                if (t.due < due) {
                    due = t.due;
                    chosen = id;
                }
            if (!chosen || due > target + 1e-9) break;
            Timer& t = timers_.at(chosen);
            now_ = std::max(now_, t.due);
            task = t.task;
            if (t.interval > 0)
                t.due += t.interval;
            else
                timers_.erase(chosen);
        }
        task();
        runPending();
    }
    now_ = target;
}

QDateTime VirtualScheduler::currentDateTime() const {
    std::lock_guard lock(mutex_);
    return QDateTime::fromMSecsSinceEpoch(wallBaseMs_ + qint64(std::llround((now_ - wallBaseNow_) * 1000.0)));
}

void VirtualScheduler::setCurrentDateTime(const QDateTime& dateTime) {
    std::lock_guard lock(mutex_);
    wallBaseMs_ = dateTime.toMSecsSinceEpoch();
    wallBaseNow_ = now_;
}

std::size_t VirtualScheduler::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

bool VirtualScheduler::isScheduled(TimerId id) const {
    std::lock_guard lock(mutex_);
    return timers_.count(id) > 0;
}

} // namespace tovrika::platform::sim
