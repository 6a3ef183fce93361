#include "platform/sim/SimDefaults.h"

namespace tovrika::platform::sim {

QVariant SimDefaults::value(const QString& domain, const QString& key) const {
    std::lock_guard lock(mutex_);
    auto it = domains_.constFind(domain);
    return it == domains_.constEnd() ? QVariant() : it->value(key);
}

void SimDefaults::setValue(const QString& domain, const QString& key, const QVariant& value) {
    QVariant v = toPropertyListValue(value);
    std::lock_guard lock(mutex_);
    ++writes_;
    if (!v.isValid())
        domains_[domain].remove(key);
    else
        domains_[domain].insert(key, v);
}

void SimDefaults::update(const QString& domain, const QString& key, const Change& change) {
    std::lock_guard lock(mutex_);
    ++writes_;
    QVariantMap& values = domains_[domain];
    const QVariant v = toPropertyListValue(change(values.value(key)));
    if (v.isValid())
        values.insert(key, v);
    else
        values.remove(key);
}

void SimDefaults::remove(const QString& domain, const QString& key) {
    std::lock_guard lock(mutex_);
    ++writes_;
    domains_[domain].remove(key);
}

QVariantMap SimDefaults::dictionary(const QString& domain) const {
    std::lock_guard lock(mutex_);
    return domains_.value(domain);
}

} // namespace tovrika::platform::sim
