#include "platform/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace tovrika::platform {

namespace {

// Errors of an open that found something other than a regular file at the path.
bool isNotAFileError(int error) {
    return error == EISDIR || error == ELOOP || error == ENXIO;
}

} // namespace

FileLock::FileLock(const QString& path) : path_(QFile::encodeName(path)) {
    // Never through a link, and never waiting on a FIFO for a writer that does not come.
    fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        error_ = errno;
        notAFile_ = isNotAFileError(error_);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        error_ = EINVAL;
        notAFile_ = true;
    }
}

QString fileErrorText(int error) {
    if (error == ENOSPC || error == EDQUOT) return QStringLiteral("the disk is full");
    if (error == EWOULDBLOCK) return QStringLiteral("another process holds it");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FileLock::whyNot() const {
    if (locked_) return QString();
    if (notAFile_) return QStringLiteral("%1 is not a file").arg(QFile::decodeName(path_));
    return fileErrorText(error_ ? error_ : EWOULDBLOCK);
}

std::optional<qint64> FileLock::holder() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    // Not what the file says: any program may hold the lock, and a pid written into the file
    // outlives its writer. Lines read "1: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE 0 EOF", in hex
    // but for the inode; waiters' lines carry "->" and hold nothing.
    const QByteArray device = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(qulonglong(st.st_ino));
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    // The kernel hands the table out a page per read and lets go of it in between: rows of locks
    // dropped meanwhile shift the rest, and one reading can miss the holder's row while other
    // programs take and drop locks. A missed row is looked for again; a row never shows up where
    // it does not exist, so a later reading cannot name a wrong process.
    constexpr int kReadings = 8;
    for (int reading = 0; reading < kReadings; ++reading) {
        QFile table(QStringLiteral("/proc/locks"));
        if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
        std::optional<qint64> exact;
        std::set<qint64> sameInode;
        // Read whole (the kernel gives no size): a busy machine's table has a few thousand lines.
        for (const QByteArray& line : table.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() < 6 || f[1] != "FLOCK") continue;
            bool number = false;
            const qint64 pid = f[4].toLongLong(&number);
            if (!number || pid <= 0) continue;
            if (f[5] == device) exact = pid;
            // Some file systems show another device there than stat() does: the inode alone then,
            // when only one process holds a flock with that number.
            if (f[5].endsWith(inode)) sameInode.insert(pid);
        }
        const std::optional<qint64> pid = exact                   ? exact
                                          : sameInode.size() == 1 ? std::optional<qint64>(*sameInode.begin())
                                                                  : std::nullopt;
        if (!pid) continue;
        if (::kill(pid_t(*pid), 0) != 0 && errno != EPERM) return std::nullopt;
        return pid;
    }
    return std::nullopt;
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

FileLockWatch::FileLockWatch(const QString& lockPath, std::function<void()> onChange)
    : name_(QFile::encodeName(QFileInfo(lockPath).fileName())), onChange_(std::move(onChange)) {
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ < 0) return;
    // The folder is watched, not the file: the lock path may not exist yet, or be a folder.
    const uint32_t events = IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                            IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
    if (::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(lockPath).path()).constData(), events) < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

FileLockWatch::~FileLockWatch() {
    // The watch may end from its own callback, inside the notifier's signal: the notifier goes
    // when that is over.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (fd_ >= 0) ::close(fd_);
}

void FileLockWatch::readEvents() {
    alignas(inotify_event) char events[4096];
    bool lock = false;
    for (ssize_t n; (n = ::read(fd_, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            // The other files of the folder are written all the time; only the lock's events count.
            if (e->len > 0 && name_ == e->name) lock = true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    if (!lock || !onChange_) return;
    // The callback may end the watch, and with it onChange_: it runs from a copy.
    const std::function<void()> onChange = onChange_;
    onChange();
}

} // namespace tovrika::platform
