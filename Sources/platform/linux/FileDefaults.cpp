#include "platform/linux/FileDefaults.h"
#include "platform/Log.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace tovrika::platform::linux_backend {

FileDefaults::FileDefaults(QString folder, QString appDomain)
    : folder_(std::move(folder)), appDomain_(std::move(appDomain)) {}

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
    QByteArray data = f.readAll();
    if (data.isEmpty()) return {};
    auto parsed = PropertyList::parse(data);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) {
        damaged = true;
        log(QString("Tovrika defaults: damaged preferences file %1; using empty settings").arg(path));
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
    cache_.remove(domain);
}

void FileDefaults::setValue(const QString& domain, const QString& key, const QVariant& value) {
    QVariant v = toPropertyListValue(value);
    change(domain, key, v);
}

void FileDefaults::remove(const QString& domain, const QString& key) { change(domain, key, QVariant()); }

void FileDefaults::update(const QString& domain, const QString& key, const Change& fn) {
    change(domain, key, QVariant(), &fn);
}

void FileDefaults::change(const QString& domain, const QString& key, QVariant v, const Change* update) {
    std::lock_guard lock(mutex_);
    QDir().mkpath(folder_);
    const QString path = fileFor(domain);
    QLockFile fileLock(path + ".lock");
    fileLock.setStaleLockTime(10000);
    const bool locked = fileLock.tryLock(5000);
    if (!locked) log(QString("Tovrika defaults: could not lock %1; writing anyway").arg(path));

    bool damaged = false;
    QVariantMap onDisk = readDisk(domain, damaged);
    if (damaged) {
        // Keep the damaged file for the user rather than losing it under the new one.
        QString aside = path + ".damaged-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz");
        if (QFile::rename(path, aside))
            log(QString("Tovrika defaults: kept damaged preferences as %1").arg(aside));
        // What this process still holds in memory is the best copy there is.
        onDisk = loaded(domain).values;
    }
    if (update) v = toPropertyListValue((*update)(onDisk.value(key)));
    if (v.isValid())
        onDisk.insert(key, v);
    else
        onDisk.remove(key);
    if (!PropertyList::writeFile(path, onDisk))
        log(QString("Tovrika defaults: cannot write %1").arg(path));
    Domain& d = loaded(domain);
    d.values = onDisk;
    d.damaged = false;
}

} // namespace tovrika::platform::linux_backend
