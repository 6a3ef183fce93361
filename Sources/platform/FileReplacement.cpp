#include "platform/FileReplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrika::platform {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Whether `path` still names the file open as `fd`: a sweep may have removed the name, or a
// writer renamed it away, between the open and the lock.
bool namesSameFile(int fd, const QString& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(native(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

FileReplacement::FileReplacement(QString path) : path_(std::move(path)) {}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() {
    if (fd_ < 0) return;
    // Removed while still locked, so no sweep ever sees it unheld.
    ::unlink(native(temporary_).constData());
    ::close(fd_);
    fd_ = -1;
}

bool FileReplacement::open() {
    static std::atomic<unsigned> serial{0}; // static: names must not repeat within the process
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary_ = QString("%1.new-%2-%3")
                         .arg(path_)
                         .arg(QCoreApplication::applicationPid())
                         .arg(serial.fetch_add(1));
        const int fd = ::open(native(temporary_).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue; // another machine's writer with the same pid
            error_ = errno;
            return false;
        }
        // A sweep that opened the name before this lock may remove it; then start over.
        if (::flock(fd, LOCK_EX) != 0 || !namesSameFile(fd, temporary_)) {
            ::close(fd);
            continue;
        }
        ::fchmod(fd, 0600); // whatever the umask
        fd_ = fd;
        return true;
    }
    return false;
}

bool FileReplacement::write(const QByteArray& bytes) {
    if (fd_ < 0 && !open()) return false;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = errno;
        return false;
    }
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC; // a write that takes nothing has no room
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

bool FileReplacement::commit() {
    if (fd_ < 0) return false;
    if (::rename(native(temporary_).constData(), native(path_).constData()) != 0) {
        error_ = errno;
        return false;
    }
    // The name is gone before the lock is: a sweep never finds this file unheld under it.
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool FileReplacement::isTemporaryName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("\\.new-[0-9]+-[0-9]+$"));
    return pattern.match(name).hasMatch();
}

int FileReplacement::removeAbandoned(const QString& folder) {
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isTemporaryName(name)) continue;
        const QString path = folder + '/' + name;
        const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Held: its writer is alive. Free: its writer died, or finished and renamed it away.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesSameFile(fd, path) &&
            ::unlink(native(path).constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace tovrika::platform
