#pragma once
// User defaults: typed property-list values per preference domain. Values are QVariants limited to
// the property-list types: bool, qlonglong, double, QString, QByteArray, QDateTime, QVariantList,
// QVariantMap. Integers are always qlonglong, so a Boolean never reads as a number and back.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tovrika::platform {

class Defaults {
public:
    static constexpr const char* globalDomain = "NSGlobalDomain";

    virtual ~Defaults() = default;

    // The application's own domain (its bundle identifier).
    virtual QString applicationDomain() const = 0;

    // Reads a key from one domain; an invalid QVariant when absent.
    virtual QVariant value(const QString& domain, const QString& key) const = 0;
    virtual void setValue(const QString& domain, const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& domain, const QString& key) = 0;
    virtual QVariantMap dictionary(const QString& domain) const = 0;
    // Drops what this process cached of a domain so the next read sees other processes' writes.
    virtual void reload(const QString& domain) = 0;
    // Read-modify-write of one key with no other writer of the domain in between, in this process
    // or another: `change` gets the key's current stored value (invalid when absent) and returns
    // the new one (invalid removes the key). It runs under the lock and must not use the store.
    using Change = std::function<QVariant(const QVariant& stored)>;
    virtual void update(const QString& domain, const QString& key, const Change& change) = 0;

    // The standard search list: the application's domain, then the global domain.
    QVariant object(const QString& key) const {
        QVariant v = value(applicationDomain(), key);
        if (v.isValid()) return v;
        return value(globalDomain, key);
    }
    void set(const QString& key, const QVariant& v) { setValue(applicationDomain(), key, v); }
    void remove(const QString& key) { remove(applicationDomain(), key); }
};

// Normalises a QVariant to the property-list types above (int -> qlonglong, QStringList ->
// QVariantList, float -> double ...). Invalid for values with no property-list form.
QVariant toPropertyListValue(const QVariant& v);

} // namespace tovrika::platform
