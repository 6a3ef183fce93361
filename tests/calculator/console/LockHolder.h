#pragma once
// Another process that holds a lock file as any program may: util-linux's flock, which writes
// nothing into the file. It lets go when its standard input ends.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace tovrika::test {

// Reads the process's output until it holds `text`; false when the process ends or stays silent.
inline bool waitForOutput(QProcess& process, const QByteArray& text, QByteArray& out) {
    while (!out.contains(text)) {
        if (!process.waitForReadyRead(60000)) return false;
        out += process.readAllStandardOutput();
    }
    return true;
}

class LockHolder {
public:
    explicit LockHolder(const QString& lockFile) {
        process.start(QStringLiteral("flock"), {"-o", lockFile, "-c", "echo held; read line"});
        QByteArray out;
        held = process.waitForStarted() && waitForOutput(process, "held\n", out);
    }
    ~LockHolder() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(60000);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool letGo() {
        process.closeWriteChannel();
        // "read" meets the end of its input: the shell, and flock with it, end with status 1.
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    }
    qint64 pid() const { return process.processId(); }

    QProcess process;
    bool held = false;
};

} // namespace tovrika::test
