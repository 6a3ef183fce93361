#pragma once
#include "platform/Defaults.h"
#include <QHash>
#include <mutex>

namespace tovrika::platform::linux_backend {

// Defaults persisted as one property-list file per domain in a folder. Reads are served from memory;
// a write re-reads the file under a lock, changes only its own key and replaces the file atomically,
// so two processes writing one domain keep each other's keys. An unreadable file reads as an empty
// domain and is moved aside, not overwritten, by the next write.
class FileDefaults : public Defaults {
public:
    FileDefaults(QString folder, QString appDomain);
    QString applicationDomain() const override { return appDomain_; }
    using Defaults::remove;
    QVariant value(const QString& domain, const QString& key) const override;
    void setValue(const QString& domain, const QString& key, const QVariant& value) override;
    void remove(const QString& domain, const QString& key) override;
    QVariantMap dictionary(const QString& domain) const override;
    void reload(const QString& domain) override;
    void update(const QString& domain, const QString& key, const Change& change) override;

    QString fileFor(const QString& domain) const;

private:
    struct Domain {
        QVariantMap values;
        bool damaged = false;
    };
    Domain& loaded(const QString& domain) const; // mutex held
    // Reads the file; sets `damaged` when it exists but is not a dictionary property list.
    QVariantMap readDisk(const QString& domain, bool& damaged) const;
    // Writes `value`, or what `update` makes of the value on disk, under the domain's lock.
    void change(const QString& domain, const QString& key, QVariant value, const Change* update = nullptr);

    mutable std::recursive_mutex mutex_;
    QString folder_;
    QString appDomain_;
    mutable QHash<QString, Domain> cache_;
};

} // namespace tovrika::platform::linux_backend
