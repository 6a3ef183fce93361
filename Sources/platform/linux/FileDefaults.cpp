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
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tovrika::platform::linux_backend {
namespace {

// An exclusive flock on a lock file beside the domain's file. The kernel hands the lock on the
// moment its holder closes the file or dies, so a dead holder never blocks anyone.
class DomainLock {
public:
    explicit DomainLock(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~DomainLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    DomainLock(const DomainLock&) = delete;
    DomainLock& operator=(const DomainLock&) = delete;

    bool acquire(int timeoutMs) {
        if (fd_ < 0) return false;
        QDeadlineTimer deadline(timeoutMs);
        int pauseMs = 1;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return false;
            if (deadline.hasExpired()) return false;
            // Holders keep the lock for a re-read and one small file write, so short pauses.
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            pauseMs = std::min(pauseMs * 2, 8);
        }
    }

private:
    int fd_;
};

// Replaces the file atomically (a sibling file, then rename) without syncing it to the disk: the
// write happens under the domain's lock, which every other writer waits for, and an fsync there
// costs tens of milliseconds. The rename keeps readers from ever seeing half a file.
bool replaceFile(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty()) return false;
    const QString temporary = path + ".new-" + QString::number(QCoreApplication::applicationPid());
    QFile f(temporary);
    if (!Paths::openPrivate(f, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    if (!written || f.error() != QFileDevice::NoError ||
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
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
    flush();
}

QString FileDefaults::fileFor(const QString& domain) const {
    QString safe = domain;
    // Domain names come from code and other programs' identifiers; keep them one file name.
    safe.replace('/', '_');
    if (safe.isEmpty() || safe.startsWith('.')) safe.prepend('_');
    return folder_ + "/" + safe + ".plist";
}

QVariantMap FileDefaults::readDisk(const QString& domain, bool& damaged) const {
    damaged = false;
    QString path = fileFor(domain);
    QFile f(path);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) {
        damaged = true;
        log(QString("Tovrika defaults: cannot read %1; using empty settings").arg(path));
        return {};
    }
    if (f.size() == 0) return {};
    QString why;
    std::optional<QVariant> parsed;
    if (f.size() > PropertyList::maxBytes)
        why = QString("larger than %1 bytes").arg(PropertyList::maxBytes);
    else
        parsed = PropertyList::parse(f.readAll(), &why);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) {
        damaged = true;
        log(QString("Tovrika defaults: damaged preferences file %1%2; using empty settings")
                .arg(path, why.isEmpty() ? QString() : " (" + why + ")"));
        return {};
    }
    return parsed->toMap();
}

FileDefaults::Domain& FileDefaults::loaded(const QString& domain) const {
    auto it = cache_.find(domain);
    if (it != cache_.end()) return *it;
    Domain d;
    d.values = readDisk(domain, d.damaged);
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
    d.values = readDisk(domain, d.damaged);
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
    if (flushDomain(domain, d, key, &fn)) return;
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
    else if (!flushDomain(domain, d))
        scheduleFlush(retryDelay);
}

bool FileDefaults::hasPendingChanges() const {
    std::lock_guard lock(mutex_);
    for (const Domain& d : cache_)
        if (!d.pending.isEmpty()) return true;
    return false;
}

bool FileDefaults::flush() {
    std::lock_guard lock(mutex_);
    bool ok = true;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        ok = flushDomain(it.key(), it.value()) && ok;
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

bool FileDefaults::flushDomain(const QString& domain, Domain& d, const QString& updateKey,
                               const Change* update) {
    if (d.pending.isEmpty() && !update) return true;
    Paths::ensurePrivate(folder_);
    const QString path = fileFor(domain);
    DomainLock fileLock(path + ".lock");
    if (!fileLock.acquire(lockTimeoutMs)) {
        log(QString("Tovrika defaults: could not lock %1; the change is kept for the next write").arg(path));
        return false;
    }

    bool damaged = false;
    QVariantMap onDisk = readDisk(domain, damaged);
    if (damaged) {
        // Keep the damaged file for the user rather than losing it under the new one.
        QString aside = path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz");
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
    if (!replaceFile(path, PropertyList::toXml(onDisk))) {
        log(QString("Tovrika defaults: cannot write %1").arg(path));
        return false;
    }
    d.values = onDisk;
    d.pending.clear();
    d.damaged = false;
    return true;
}

} // namespace tovrika::platform::linux_backend
