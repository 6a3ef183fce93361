#pragma once
#include "platform/Defaults.h"
#include <QHash>
#include <mutex>

namespace tovrika::platform::sim {

// In-memory defaults: one map per domain.
class SimDefaults : public Defaults {
public:
    explicit SimDefaults(QString appDomain = "com.kolbar.tovrika") : appDomain_(std::move(appDomain)) {}
    QString applicationDomain() const override { return appDomain_; }
    void setApplicationDomain(const QString& d) { appDomain_ = d; }
    using Defaults::remove;
    QVariant value(const QString& domain, const QString& key) const override;
    void setValue(const QString& domain, const QString& key, const QVariant& value) override;
    void remove(const QString& domain, const QString& key) override;
    QVariantMap dictionary(const QString& domain) const override;
    void reload(const QString&) override {}
    void update(const QString& domain, const QString& key, const Change& change) override;
    int writeCount() const { return writes_; }

private:
    mutable std::mutex mutex_;
    QString appDomain_;
    QHash<QString, QVariantMap> domains_;
    int writes_ = 0;
};

} // namespace tovrika::platform::sim
