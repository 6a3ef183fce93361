#pragma once
#include "platform/Scheduler.h"
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace tovrika::platform::linux_backend {

// The main-thread scheduler on Qt's event loop. Create it on the main thread.
class QtScheduler : public QObject, public Scheduler {
public:
    QtScheduler();
    void async(Task task) override;
    TimerId after(double seconds, Task task) override;
    TimerId repeating(double seconds, Task task) override;
    void cancel(TimerId id) override;
    double now() const override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }

private:
    TimerId start(double seconds, bool repeat, Task task);
    QElapsedTimer clock_;
    QHash<TimerId, QPointer<QTimer>> timers_;
    TimerId next_ = 1;
};

} // namespace tovrika::platform::linux_backend
