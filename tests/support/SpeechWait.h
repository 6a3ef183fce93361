#pragma once
// Runs the real event loop (child processes, sockets) together with the virtual scheduler's queue
// until a condition holds or a real-time limit passes.
#include "platform/sim/VirtualScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace tovrika::test {

inline bool waitUntil(platform::sim::VirtualScheduler& scheduler, const std::function<bool()>& condition,
                      int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        scheduler.runPending();
        QThread::msleep(2);
    }
    return true;
}

} // namespace tovrika::test
