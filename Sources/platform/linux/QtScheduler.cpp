#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tovrika::platform::linux_backend {

QtScheduler::QtScheduler() {
    clock_.start();
}

void QtScheduler::async(Task task) {
    QMetaObject::invokeMethod(
        this, [t = std::move(task)] { t(); }, Qt::QueuedConnection);
}

TimerId QtScheduler::start(double seconds, bool repeat, Task task) {
    TimerId id = next_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(int(std::max(0.0, seconds) * 1000.0 + 0.5));
    connect(timer, &QTimer::timeout, this, [this, id, repeat, timer, t = std::move(task)] {
        if (!repeat) {
            timers_.remove(id);
            timer->deleteLater();
        }
        t();
    });
    timers_.insert(id, timer);
    timer->start();
    return id;
}

TimerId QtScheduler::after(double seconds, Task task) {
    return start(seconds, false, std::move(task));
}

TimerId QtScheduler::repeating(double seconds, Task task) {
    return start(seconds, true, std::move(task));
}

void QtScheduler::cancel(TimerId id) {
    if (auto t = timers_.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

double QtScheduler::now() const {
    return double(clock_.nsecsElapsed()) / 1e9;
}

} // namespace tovrika::platform::linux_backend
