#pragma once
// An exclusive lock shared by the processes of one account: an flock on a lock file. The kernel
// hands the lock on the moment its holder closes the file or dies, so a dead holder never blocks
// anyone, and it tells a waiter who holds it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDeadlineTimer;
class QSocketNotifier;

namespace tovrika::platform {

class FileLock {
public:
    // Opens (and makes, owner-only) the lock file; nothing is locked yet. Only a regular file is
    // opened: a folder, a FIFO or a link in its place is left alone (notAFile()).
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
    // Whether the lock file could be opened; when not, error() says why.
    bool isOpen() const { return fd_ >= 0; }
    // The lock path is something other than a regular file.
    bool notAFile() const { return notAFile_; }
    // errno of the last failure; EWOULDBLOCK while another process holds the lock.
    int error() const { return error_; }
    // The process that holds the lock, as the kernel's lock table names it; nothing when no
    // process it shows holds it.
    std::optional<qint64> holder() const;

private:
    enum class Try { locked, busy, failed };
    Try tryLock();
    bool acquireByPolling(const QDeadlineTimer& deadline);

    QByteArray path_;
    int fd_ = -1;
    int error_ = 0; // errno of the failure
    bool notAFile_ = false;
    bool locked_ = false;
};

// Tells, on the thread that made it, each time a lock may have come free: a holder closed the lock
// file (every holder closes it when done, and the kernel closes it for one that dies), or the lock
// path was made, removed, moved or given other permissions. Announced by the kernel (inotify on
// the lock's folder); nothing polls.
class FileLockWatch {
public:
    FileLockWatch(const QString& lockPath, std::function<void()> onChange);
    ~FileLockWatch();
    FileLockWatch(const FileLockWatch&) = delete;
    FileLockWatch& operator=(const FileLockWatch&) = delete;

    // False when the system cannot watch the folder (no inotify left): nothing is told.
    bool watching() const { return fd_ >= 0; }

private:
    void readEvents();
    QByteArray name_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onChange_;
};

// A file operation's errno as a log line says it; a full disk (or a spent quota) says so plainly.
QString fileErrorText(int error);

} // namespace tovrika::platform
