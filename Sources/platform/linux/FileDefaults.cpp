#include "platform/linux/FileDefaults.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace tovrika::platform::linux_backend {
namespace {

// An exclusive flock on a lock file beside the domain's file. The kernel hands the lock on the
// moment its holder closes the file or dies, so a dead holder never blocks anyone.
class DomainLock {
public:
    explicit DomainLock(const QString& path)
        : path_(QFile::encodeName(path)), fd_(::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    }
    ~DomainLock() {
        if (fd_ < 0) return;
        // Unlocked before the close, so whoever wakes on the close finds the lock free.
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;

    bool acquire(int timeoutMs) {
        if (fd_ < 0) return false;
        if (tryLock() != Try::busy) return locked_;
        // Every holder closes the lock file when it is done: waiters wake on that close, all of
        // them at once, instead of sleeping through the moment the lock is free while the
        // holder takes it again for its next write.
        QDeadlineTimer deadline(timeoutMs);
        const int closes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (closes >= 0 &&
            ::inotify_add_watch(closes, path_.constData(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
            ::close(closes);
            return acquireByPolling(deadline);
        }
        if (closes < 0) return acquireByPolling(deadline);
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

private:
    enum class Try { locked, busy, failed };
    Try tryLock() {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return Try::locked;
        }
        return errno == EWOULDBLOCK || errno == EINTR ? Try::busy : Try::failed;
    }
    bool acquireByPolling(const QDeadlineTimer& deadline) {
        while (tryLock() == Try::busy && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return locked_;
    }

    QByteArray path_;
    int fd_;
    bool locked_ = false;
};

// The new file is written beside the domain's file, then renamed over it. Neither is synced to the
// disk: the rename happens under the domain's lock, which every other writer waits for, and an
// fsync there costs tens of milliseconds. The rename keeps readers from ever seeing half a file.
class Replacement {
public:
    explicit Replacement(const QString& path) : path_(path) {
        static std::atomic<unsigned> serial{0}; // static: file names must not repeat within the process
        temporary_ = QString("%1.new-%2-%3")
                         .arg(path)
                         .arg(QCoreApplication::applicationPid())
                         .arg(serial.fetch_add(1));
    }
    ~Replacement() {
        if (written_) QFile::remove(temporary_);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool write(const QByteArray& bytes) {
        written_ = false;
        if (bytes.isEmpty()) return false;
        QFile f(temporary_);
        if (!Paths::openPrivate(f, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        written_ = true;
        const bool complete = f.write(bytes) == bytes.size();
        f.close();
        return complete && f.error() == QFileDevice::NoError;
    }
    bool commit() {
        if (::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path_).constData()) != 0)
            return false;
        written_ = false;
        return true;
    }

private:
    QString path_, temporary_;
    bool written_ = false;
};

enum class Read { ok, unreadable, tooLarge };

// The file's bytes; a missing file reads as none.
Read readBytes(const QString& path, QByteArray& bytes) {
    bytes.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return f.exists() ? Read::unreadable : Read::ok;
    if (f.size() > PropertyList::maxBytes) return Read::tooLarge;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError ? Read::ok : Read::unreadable;
}

// What the bytes hold; `damaged` when they are there but no dictionary property list.
QVariantMap contentOf(const QString& path, Read read, const QByteArray& bytes, bool& damaged) {
    damaged = false;
    if (read == Read::unreadable) {
        damaged = true;
        log(QString("Tovrika defaults: cannot read %1; using empty settings").arg(path));
        return {};
    }
    if (read == Read::ok && bytes.isEmpty()) return {};
    QString why;
    std::optional<QVariant> parsed;
    if (read == Read::tooLarge)
        why = QString("larger than %1 bytes").arg(PropertyList::maxBytes);
    else
        parsed = PropertyList::parse(bytes, &why);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) {
        damaged = true;
        log(QString("Tovrika defaults: damaged preferences file %1%2; using empty settings")
                .arg(path, why.isEmpty() ? QString() : " (" + why + ")"));
        return {};
    }
    return parsed->toMap();
}

void applyPending(QVariantMap& values, const QVariantMap& pending) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it.value().isValid())
            values.insert(it.key(), it.value());
        else
            values.remove(it.key());
    }
}

} // namespace

FileDefaults::FileDefaults(QString folder, QString appDomain, Writes writes)
    : folder_(std::move(folder)), appDomain_(std::move(appDomain)), writes_(writes) {}

FileDefaults::~FileDefaults() {
    alive_.reset();
    if (!flush(exitLockTimeoutMs))
        log("Tovrika defaults: could not lock the preferences before exit; unwritten changes are lost");
}

QString FileDefaults::fileFor(const QString& domain) const {
    QString safe = domain;
    // Domain names come from code and other programs' identifiers; keep them one file name.
    safe.replace('/', '_');
    if (safe.isEmpty() || safe.startsWith('.')) safe.prepend('_');
    return folder_ + "/" + safe + ".plist";
}

QVariantMap FileDefaults::readDisk(const QString& domain, bool& damaged, QByteArray* bytes) const {
    const QString path = fileFor(domain);
    QByteArray read;
    const Read result = readBytes(path, read);
    QVariantMap content = contentOf(path, result, read, damaged);
    if (bytes) *bytes = read;
    return content;
}

FileDefaults::Domain& FileDefaults::loaded(const QString& domain) const {
    auto it = cache_.find(domain);
    if (it != cache_.end()) return *it;
    Domain d;
    d.values = readDisk(domain, d.damaged, &d.diskBytes);
    return *cache_.insert(domain, d);
}

QVariant FileDefaults::value(const QString& domain, const QString& key) const {
    std::lock_guard lock(mutex_);
    return loaded(domain).values.value(key);
}

QVariantMap FileDefaults::dictionary(const QString& domain) const {
    std::lock_guard lock(mutex_);
    return loaded(domain).values;
}

void FileDefaults::reload(const QString& domain) {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(domain);
    if (it == cache_.end()) return;
    // Changes not yet written still win over what the file holds.
    Domain& d = *it;
    d.values = readDisk(domain, d.damaged, &d.diskBytes);
    applyPending(d.values, d.pending);
}

void FileDefaults::setValue(const QString& domain, const QString& key, const QVariant& value) {
    QVariant v = toPropertyListValue(value);
    change(domain, key, v);
}

void FileDefaults::remove(const QString& domain, const QString& key) {
    change(domain, key, QVariant());
}

void FileDefaults::update(const QString& domain, const QString& key, const Change& fn) {
    std::lock_guard lock(mutex_);
    Domain& d = loaded(domain);
    if (flushDomain(domain, d, lockTimeoutMs, key, &fn)) return;
    // Without the lock the change is made on what this process knows and kept for the next write.
    const QVariant v = toPropertyListValue(fn(d.values.value(key)));
    d.pending.insert(key, v);
    applyPending(d.values, {{key, v}});
    scheduleFlush(retryDelay);
}

void FileDefaults::change(const QString& domain, const QString& key, const QVariant& v) {
    std::lock_guard lock(mutex_);
    Domain& d = loaded(domain);
    d.pending.insert(key, v);
    applyPending(d.values, {{key, v}});
    if (writes_ == Writes::coalesced && services().find<Scheduler>())
        scheduleFlush(coalesceDelay);
    else if (!flushDomain(domain, d, lockTimeoutMs))
        scheduleFlush(retryDelay);
}

bool FileDefaults::hasPendingChanges() const {
    std::lock_guard lock(mutex_);
    for (const Domain& d : cache_)
        if (!d.pending.isEmpty()) return true;
    return false;
}

bool FileDefaults::flush(int lockWaitMs) {
    std::lock_guard lock(mutex_);
    bool ok = true;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        ok = flushDomain(it.key(), it.value(), lockWaitMs) && ok;
    return ok;
}

void FileDefaults::scheduleFlush(double delay) {
    if (flushScheduled_) return;
    auto* scheduler = services().find<Scheduler>();
    if (!scheduler) return; // the next write or the destructor takes the pending changes
    flushScheduled_ = true;
    std::weak_ptr<int> alive = alive_;
    // The timer is made on the main thread; a change may come from another one.
    scheduler->async([this, alive, delay] {
        if (alive.expired()) return;
        auto* s = services().find<Scheduler>();
        auto run = [this, alive] {
            if (alive.expired()) return;
            std::lock_guard lock(mutex_);
            flushScheduled_ = false;
            if (!flush()) scheduleFlush(retryDelay);
        };
        if (s)
            s->after(delay, run);
        else
            run();
    });
}

bool FileDefaults::flushDomain(const QString& domain, Domain& d, int lockWaitMs, const QString& updateKey,
                               const Change* update) {
    if (d.pending.isEmpty() && !update) return true;
    Paths::ensurePrivate(folder_);
    const QString path = fileFor(domain);
    // Made before the lock: the file as this process last saw it, with its changes. Other writers
    // wait only for the check that the file is still that one and the rename.
    Replacement replacement(path);
    QByteArray bytes;
    bool prepared = false;
    if (!update && !d.damaged) {
        bytes = PropertyList::toXml(d.values);
        prepared = replacement.write(bytes);
    }

    DomainLock fileLock(path + ".lock");
    if (!fileLock.acquire(lockWaitMs)) {
        log(QString("Tovrika defaults: could not lock %1; the change is kept for the next write").arg(path));
        return false;
    }

    QByteArray current;
    const Read read = readBytes(path, current);
    QVariantMap onDisk;
    if (prepared && read == Read::ok && current == d.diskBytes) {
        onDisk = d.values;
    } else {
        // Another process wrote in between (or this one has more to do): merge on a fresh read.
        bool damaged = false;
        onDisk = contentOf(path, read, current, damaged);
        if (damaged) {
            // Keep the damaged file for the user rather than losing it under the new one.
            QString aside =
                path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz");
            if (QFile::rename(path, aside))
                log(QString("Tovrika defaults: kept damaged preferences as %1").arg(aside));
            // What this process still holds in memory is the best copy there is.
            onDisk = d.values;
        }
        applyPending(onDisk, d.pending);
        if (update) {
            const QVariant v = toPropertyListValue((*update)(onDisk.value(updateKey)));
            applyPending(onDisk, {{updateKey, v}});
        }
        bytes = PropertyList::toXml(onDisk);
        if (!replacement.write(bytes)) {
            log(QString("Tovrika defaults: cannot write %1").arg(path));
            return false;
        }
    }
    if (!replacement.commit()) {
        log(QString("Tovrika defaults: cannot write %1").arg(path));
        return false;
    }
    d.values = onDisk;
    d.diskBytes = bytes;
    d.pending.clear();
    d.damaged = false;
    return true;
}

} // namespace tovrika::platform::linux_backend
