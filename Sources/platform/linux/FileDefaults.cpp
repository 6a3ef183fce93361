#include "platform/linux/FileDefaults.h"
#include "platform/FileLock.h"
#include "platform/FileReplacement.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PropertyList.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tovrika::platform::linux_backend {
namespace {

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

// A file over the reader's limit would read as damaged at the next start and take every key with
// it, so the writer refuses what would grow it past that limit: the changed keys that take the
// most room go back to their stored values until the rest fits. False when nothing left fits.
bool keepWithinLimit(const QString& path, const QVariantMap& before, QVariantMap& after,
                     const QStringList& changed, QByteArray& bytes) {
    QList<std::pair<qsizetype, QString>> grown;
    for (const QString& key : changed)
        if (after.contains(key) && after.value(key) != before.value(key))
            grown.append({PropertyList::toXml(QVariantMap{{key, after.value(key)}}).size(), key});
    std::sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [size, key] : grown) {
        if (before.contains(key))
            after.insert(key, before.value(key));
        else
            after.remove(key);
        logOnce("defaults-over-limit:" + path + ":" + key,
                QString("Tovrika defaults: %1 is not stored in %2: the file would grow past %3 bytes")
                    .arg(key, path)
                    .arg(PropertyList::maxBytes));
        bytes = PropertyList::toXml(after);
        if (bytes.size() <= PropertyList::maxBytes) return true;
    }
    return false;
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

FileDefaults::FileDefaults(QString folder, QString appDomain, Writes writes, Scheduler* scheduler)
    : folder_(std::move(folder)), appDomain_(std::move(appDomain)), writes_(writes), scheduler_(scheduler) {}

FileDefaults::~FileDefaults() {
    alive_.reset();
    if (!flush(exitLockTimeoutMs))
        log("Tovrika defaults: the preferences could not be written before exit (the line above says why); "
            "unwritten changes are lost");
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
    if (writes_ == Writes::coalesced && scheduler_)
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
    if (!scheduler_) return; // the next write or the destructor takes the pending changes
    flushScheduled_ = true;
    std::weak_ptr<int> alive = alive_;
    // The timer is made on the main thread; a change may come from another one.
    scheduler_->async([this, alive, delay] {
        if (alive.expired()) return;
        scheduler_->after(delay, [this, alive] {
            if (alive.expired()) return;
            std::lock_guard lock(mutex_);
            flushScheduled_ = false;
            if (!flush()) scheduleFlush(retryDelay);
        });
    });
}

bool FileDefaults::flushDomain(const QString& domain, Domain& d, int lockWaitMs, const QString& updateKey,
                               const Change* update) {
    if (d.pending.isEmpty() && !update) return true;
    Paths::ensurePrivate(folder_);
    const QString path = fileFor(domain);
    // Made before the lock: the file as this process last saw it, with its changes. Other writers
    // wait only for the check that the file is still that one and the rename. Nothing is synced to
    // the disk: the rename happens under the lock every writer waits for, where an fsync would cost
    // tens of milliseconds, and it alone keeps readers from seeing half a file.
    FileReplacement replacement(path);
    QByteArray bytes;
    bool prepared = false;
    if (!update && !d.damaged) {
        bytes = PropertyList::toXml(d.values);
        prepared = bytes.size() <= PropertyList::maxBytes && replacement.write(bytes);
    }

    FileLock fileLock(path + ".lock");
    if (!fileLock.acquire(lockWaitMs)) {
        log(QString("Tovrika defaults: could not lock %1 (%2); the change is kept for the next write")
                .arg(path, fileLock.whyNot()));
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
            for (auto it = d.pending.begin(); it != d.pending.end(); ++it)
                onDisk.remove(it.key());
        }
        const QVariantMap before = onDisk;
        applyPending(onDisk, d.pending);
        QStringList changed = d.pending.keys();
        if (update) {
            const QVariant v = toPropertyListValue((*update)(onDisk.value(updateKey)));
            applyPending(onDisk, {{updateKey, v}});
            changed.append(updateKey);
        }
        bytes = PropertyList::toXml(onDisk);
        if (bytes.size() > PropertyList::maxBytes && !keepWithinLimit(path, before, onDisk, changed, bytes)) {
            // Even without this process's changes the file is over the limit (another program wrote
            // it in a denser form): it is left as it is.
            d.values = before;
            d.pending.clear();
            return true;
        }
        if (!replacement.write(bytes)) {
            log(QString("Tovrika defaults: cannot write %1 (%2)")
                    .arg(path, fileErrorText(replacement.error())));
            return false;
        }
    }
    if (!replacement.commit()) {
        log(QString("Tovrika defaults: cannot write %1 (%2)").arg(path, fileErrorText(replacement.error())));
        return false;
    }
    d.values = onDisk;
    d.diskBytes = bytes;
    d.pending.clear();
    d.damaged = false;
    return true;
}

} // namespace tovrika::platform::linux_backend
