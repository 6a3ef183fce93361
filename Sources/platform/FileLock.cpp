#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace tovrika::platform {

FileLock::FileLock(const QString& path)
    : path_(QFile::encodeName(path)), fd_(::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) error_ = errno;
}

QString fileErrorText(int error) {
    if (error == ENOSPC || error == EDQUOT) return QStringLiteral("the disk is full");
    if (error == EWOULDBLOCK) return QStringLiteral("another process holds it");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FileLock::whyNot() const {
    return locked_ ? QString() : fileErrorText(error_ ? error_ : EWOULDBLOCK);
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    // Unlocked before the close, so whoever wakes on the close finds the lock free.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool FileLock::acquire(int timeoutMs) {
    if (fd_ < 0) return false;
    if (tryLock() != Try::busy || timeoutMs <= 0) return locked_;
    // Every holder closes the lock file when it is done: waiters wake on that close, all of them
    // at once, instead of sleeping through the moment the lock is free while the holder takes it
    // again for its next write.
    QDeadlineTimer deadline(timeoutMs);
    const int closes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (closes < 0) return acquireByPolling(deadline);
    if (::inotify_add_watch(closes, path_.constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(closes);
        return acquireByPolling(deadline);
    }
    for (;;) {
        const Try t = tryLock();
        if (t != Try::busy || deadline.hasExpired()) break;
        // A holder that unlocks without closing is noticed by looking again now and then.
        pollfd watch{closes, POLLIN, 0};
        ::poll(&watch, 1, int(std::min<qint64>(deadline.remainingTime(), 20)));
        char events[4096];
        while (::read(closes, events, sizeof events) > 0) {
        }
    }
    ::close(closes);
    return locked_;
}

FileLock::Try FileLock::tryLock() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        error_ = 0;
        return Try::locked;
    }
    const bool busy = errno == EWOULDBLOCK || errno == EINTR;
    error_ = busy ? EWOULDBLOCK : errno;
    return busy ? Try::busy : Try::failed;
}

bool FileLock::acquireByPolling(const QDeadlineTimer& deadline) {
    while (tryLock() == Try::busy && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return locked_;
}

} // namespace tovrika::platform
