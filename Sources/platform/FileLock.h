#pragma once
// An exclusive lock shared by the processes of one account: an flock on a lock file. The kernel
// hands the lock on the moment its holder closes the file or dies, so a dead holder never blocks
// anyone.
#include <QByteArray>
#include <QString>

class QDeadlineTimer;

namespace tovrika::platform {

class FileLock {
public:
    // Opens (and makes, owner-only) the lock file; nothing is locked yet.
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits up to `timeoutMs` for the lock (0: one try). False when it stayed busy or the lock
    // file cannot be opened.
    bool acquire(int timeoutMs);
    bool isLocked() const { return locked_; }
    // Why the last acquire failed, for a log line ("the disk is full", "another process holds it").
    QString whyNot() const;

private:
    enum class Try { locked, busy, failed };
    Try tryLock();
    bool acquireByPolling(const QDeadlineTimer& deadline);

    QByteArray path_;
    int fd_;
    int error_ = 0; // errno of the failure
    bool locked_ = false;
};

// A file operation's errno as a log line says it; a full disk (or a spent quota) says so plainly.
QString fileErrorText(int error);

} // namespace tovrika::platform
