#include "platform/linux/DBusLauncherBadges.h"

#include <QDBusArgument>

namespace tovrika::platform::linux_backend {

DBusLauncherBadges::DBusLauncherBadges() : DBusLauncherBadges(QDBusConnection::sessionBus()) {}

DBusLauncherBadges::DBusLauncherBadges(const QDBusConnection& bus) {
    if (!bus.isConnected()) return;
    QDBusConnection b(bus);
    listening_ = b.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                           QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap)));
}

void DBusLauncherBadges::onUpdate(const QString& appUri, const QVariantMap& properties) {
    apply(appUri, properties);
}

void DBusLauncherBadges::apply(const QString& appUri, const QVariantMap& properties) {
    static const QString scheme = QStringLiteral("application://");
    if (!appUri.startsWith(scheme)) return;
    const QString id = appUri.mid(scheme.size());
    if (id.isEmpty() || id.contains('/')) return;
    Entry& e = entries_[id];
    auto value = [](const QVariant& v) {
        return v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
    };
    if (properties.contains("count")) {
        const QVariant c = value(properties.value("count"));
        bool ok = false;
        const qint64 n = c.toLongLong(&ok);
        if (ok) e.count = n;
    }
    if (properties.contains("count-visible")) e.visible = value(properties.value("count-visible")).toBool();
    notifyChanged();
}

QMap<QString, QString> DBusLauncherBadges::badges() const {
    QMap<QString, QString> out;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->visible) out.insert(it.key(), QString::number(it->count));
    return out;
}

} // namespace tovrika::platform::linux_backend
