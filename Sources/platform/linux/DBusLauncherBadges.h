#pragma once
// Launcher-entry badges from the session bus: programs send the signal
// com.canonical.Unity.LauncherEntry.Update(app_uri, properties) with "count" and "count-visible".
#include "platform/LauncherBadges.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace tovrika::platform::linux_backend {

class DBusLauncherBadges : public QObject, public LauncherBadges {
    Q_OBJECT
public:
    DBusLauncherBadges();
    explicit DBusLauncherBadges(const QDBusConnection& bus);
    QMap<QString, QString> badges() const override;
    bool listening() const { return listening_; }

    // One Update: "application://x.desktop" with its changed properties; what is not sent keeps
    // its last value.
    void apply(const QString& appUri, const QVariantMap& properties);
    bool announcesChanges() const override { return true; }

private Q_SLOTS:
    void onUpdate(const QString& appUri, const QVariantMap& properties);

private:
    struct Entry {
        qint64 count = 0;
        bool visible = false;
    };
    QMap<QString, Entry> entries_;
    bool listening_ = false;
};

} // namespace tovrika::platform::linux_backend
