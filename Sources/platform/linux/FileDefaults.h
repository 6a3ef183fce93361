#pragma once
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include <QHash>
#include <memory>
#include <mutex>

namespace tovrika::platform::linux_backend {

// Defaults persisted as one property-list file per domain in a folder. Reads are served from memory.
// A write takes the domain's lock (an flock on "<file>.lock", released by the kernel when its holder
// dies), re-reads the file, applies only this process's changed keys and replaces the file
// atomically, so processes writing one domain keep each other's keys. Nothing is written without
// the lock: a change that could not be written stays pending and goes with the next write, and
// the store waits longer for the lock when it goes away, so a pending change outlives no process.
// The new file is prepared before the lock is taken; under the lock it is only checked against
// the file as last seen (and merged afresh only when another process wrote in between).
// An unreadable file reads as an empty domain and is moved aside, not overwritten, by the next write.
// No write makes a file the reader refuses: a change that would grow it past PropertyList::maxBytes
// is not stored (and logged once), in memory as on disk.
class FileDefaults : public Defaults {
public:
    enum class Writes {
        immediate, // each change is written before setValue returns
        coalesced, // changes are written together shortly after, on the scheduler
    };
    // Without a scheduler, coalesced changes are written at once and a write that could not take
    // the lock waits for the next write or for the store to go away.
    FileDefaults(QString folder, QString appDomain, Writes writes = Writes::immediate,
                 Scheduler* scheduler = nullptr);
    ~FileDefaults() override;

    QString applicationDomain() const override { return appDomain_; }
    using Defaults::remove;
    QVariant value(const QString& domain, const QString& key) const override;
    void setValue(const QString& domain, const QString& key, const QVariant& value) override;
    void remove(const QString& domain, const QString& key) override;
    QVariantMap dictionary(const QString& domain) const override;
    void reload(const QString& domain) override;
    void update(const QString& domain, const QString& key, const Change& change) override;

    // Writes every pending change now, waiting up to `lockWaitMs` for each domain's lock. False
    // when some domain could not be written; its changes stay pending.
    bool flush(int lockWaitMs = lockTimeoutMs);
    bool hasPendingChanges() const;

    QString fileFor(const QString& domain) const;

    // How long a write waits for another process's lock before keeping its change for later.
    static constexpr int lockTimeoutMs = 10000;
    // How long the last flush, when the store goes away or the program quits, waits for the lock.
    static constexpr int exitLockTimeoutMs = 60000;
    // How long coalesced changes gather before they are written.
    static constexpr double coalesceDelay = 0.05;
    // When a write failed, how long until it is tried again.
    static constexpr double retryDelay = 1.0;

private:
    struct Domain {
        QVariantMap values;
        // Changes not yet on disk; an invalid value is a removal.
        QVariantMap pending;
        // The file's bytes as this process last read or wrote them: `values` is their content
        // with `pending` applied, unless `damaged`.
        QByteArray diskBytes;
        bool damaged = false;
    };
    Domain& loaded(const QString& domain) const; // mutex held
    // Reads the file; sets `damaged` when it exists but is not a dictionary property list. The
    // bytes read go to `bytes` when given.
    QVariantMap readDisk(const QString& domain, bool& damaged, QByteArray* bytes = nullptr) const;
    void change(const QString& domain, const QString& key, const QVariant& value);
    // Writes the pending changes under the domain's lock; with `update`, also what it makes of
    // `updateKey`'s value as read from disk under that same lock.
    bool flushDomain(const QString& domain, Domain& d, int lockWaitMs, const QString& updateKey = {},
                     const Change* update = nullptr); // mutex held
    void scheduleFlush(double delay);                 // mutex held

    mutable std::recursive_mutex mutex_;
    QString folder_;
    QString appDomain_;
    Writes writes_;
    Scheduler* scheduler_;
    mutable QHash<QString, Domain> cache_;
    bool flushScheduled_ = false;
    // Scheduled flushes hold a weak reference, so they do nothing once this object is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika::platform::linux_backend
