#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika::platform {

struct ProcessResult {
    bool started = false; // false when the program could not be started at all
    int exitCode = -1;
    bool timedOut = false;
    QByteArray standardOutput;
    QByteArray standardError;
    bool ok() const { return started && !timedOut && exitCode == 0; }
};

struct ProcessInfo {
    qint64 pid = 0;
    qint64 parentPid = 0;
    uint uid = 0;
    QString executablePath; // full path when known
    QString command;        // the command line as one string
    quint64 startTime = 0;  // clock ticks after boot; with the pid it names one process
};

// Child processes. Programs are always given as a path plus an argument list; nothing is pasted
// into shell text.
class Processes {
public:
    virtual ~Processes() = default;
    // Runs and waits, reading output while waiting. `timeoutSeconds` <= 0 waits without limit.
    virtual ProcessResult run(const QString& program, const QStringList& arguments,
                              const QByteArray& standardInput = {}, double timeoutSeconds = 30) = 0;
    // Starts and leaves the process running. Returns its pid, or nullopt when it did not start.
    virtual std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) = 0;
    // One process of the current user, read when asked; nothing when it is gone or another user's.
    virtual std::optional<ProcessInfo> find(qint64 pid) const = 0;
    // Sends a terminate (or kill) signal to a process of the current user. False when not allowed.
    virtual bool terminate(qint64 pid, bool force = false) = 0;
    virtual qint64 currentPid() const = 0;
    virtual uint currentUid() const = 0;
};

} // namespace tovrika::platform
