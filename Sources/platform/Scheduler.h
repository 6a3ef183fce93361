#pragma once
// Main-queue work and timers. Feature code never sleeps or makes its own timers, so tests run every
// delay instantly on the virtual scheduler.
#include <QDateTime>
#include <QtGlobal>
#include <functional>

namespace tovrika::platform {

using TimerId = quint64;

class Scheduler {
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;

    // Runs the task on the main thread at the next turn. May be called from any thread.
    virtual void async(Task task) = 0;
    // Runs the task once after `seconds`. Returns an id for cancel().
    virtual TimerId after(double seconds, Task task) = 0;
    // Runs the task every `seconds` until cancelled.
    virtual TimerId repeating(double seconds, Task task) = 0;
    virtual void cancel(TimerId id) = 0;
    // Seconds since an arbitrary fixed point (monotonic).
    virtual double now() const = 0;
    // The wall clock, in local time. Feature code asks here rather than QDateTime, so tests see a
    // virtual date that moves with the virtual clock.
    virtual QDateTime currentDateTime() const = 0;
};

} // namespace tovrika::platform
