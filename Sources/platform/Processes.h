#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika::platform {

struct ProcessResult {
    bool started = false; // false when the program could not be started at all
    // The program does not exist on this system and was not tried (see Processes::supports).
    bool notSupported = false;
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

// A child to start and keep talking to.
struct ChildLaunch {
    QString program;
    QStringList arguments;
    QString workingDirectory;            // this process's when empty
    QHash<QString, QString> environment; // set on top of this process's environment
    bool mergeErrorIntoOutput = false;   // standard error arrives as output
    bool discardOutput = false;          // standard output goes nowhere (the child writes a file)
    bool inputFromNothing = false;       // standard input is empty and closed from the start
    // The child leads a session and process group of its own; terminate and kill reach the group,
    // so a pipeline's and a background job's processes get them too.
    bool ownProcessGroup = false;
};

// How a child ended: by itself with an exit code, or by a signal (exitCode is then -1).
struct ChildEnd {
    bool crashed = false;
    int exitCode = -1;
    int signal = 0; // the signal that ended a crashed child
    bool ok() const { return !crashed && exitCode == 0; }
};

// What a child reports, always on the main thread. Every byte of output comes before the end.
struct ChildHandlers {
    std::function<void(const QByteArray& bytes)> output; // both channels when merged
    std::function<void(const QByteArray& bytes)> error;
    std::function<void(const ChildEnd& end)> ended;
};

// A started child. Dropping it kills a child that still runs, without a report; it may be dropped
// from inside one of its own handlers.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual qint64 pid() const = 0;
    virtual bool isRunning() const = 0;
    // False when not everything could be handed to the child.
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
    // SIGTERM and SIGKILL, to its process group when it has one of its own.
    virtual void terminate() = 0;
    virtual void kill() = 0;
    // Nothing more is reported (an owner that goes away first).
    virtual void dropHandlers() = 0;
    // Blocks until the child ends or `milliseconds` pass; true when it ended. Only for an owner
    // that is going away and has no event loop left to wait in.
    virtual bool waitForEnd(int milliseconds) = 0;
};

// Child processes. Programs are always given as a path plus an argument list; nothing is pasted
// into shell text.
class Processes {
public:
    virtual ~Processes() = default;
    // Runs and waits, reading output while waiting. `timeoutSeconds` <= 0 waits without limit.
    virtual ProcessResult run(const QString& program, const QStringList& arguments,
                              const QByteArray& standardInput = {}, double timeoutSeconds = 30) = 0;
    // Starts a child whose input, output and end the caller handles. Null, with the reason in
    // `error`, when it could not be started.
    virtual std::unique_ptr<ChildProcess> start(const ChildLaunch& launch, ChildHandlers handlers,
                                                QString* error = nullptr) = 0;
    // Starts and leaves the process running. Returns its pid, or nullopt when it did not start.
    virtual std::optional<qint64> startDetached(const QString& program, const QStringList& arguments) = 0;
    // One process of the current user, read when asked; nothing when it is gone or another user's.
    virtual std::optional<ProcessInfo> find(qint64 pid) const = 0;
    // Sends a terminate (or kill) signal to a process of the current user. False when not allowed.
    virtual bool terminate(qint64 pid, bool force = false) = 0;
    virtual qint64 currentPid() const = 0;
    virtual uint currentUid() const = 0;
    // False for a program this system does not have the counterpart of; run() then answers
    // notSupported and the caller must not take the work as done.
    virtual bool supports(const QString& program) const {
        (void)program;
        return true;
    }
};

} // namespace tovrika::platform
