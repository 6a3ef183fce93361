#pragma once
// A session bus of the test's own (a dbus-daemon child), so bus tests never touch the user's, and a
// wait that keeps the event loop turning while a bus answer comes in.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QThread>
#include <functional>

namespace tovrika::test {

class PrivateBus {
public:
    ~PrivateBus() { stop(); }
    // Starts the daemon and answers its address; empty when it did not start.
    QString start() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        if (!daemon_.waitForStarted(60000) || !daemon_.waitForReadyRead(60000)) return {};
        return QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    void stop() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        daemon_.waitForFinished(60000);
    }

private:
    QProcess daemon_;
};

// True once `condition` holds, false when `ms` pass first.
inline bool waitFor(const std::function<bool()>& condition, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace tovrika::test
