#pragma once
// Desktop services reached over D-Bus: the appearance setting of the desktop portal, logind's
// session power and the freedesktop file manager. Each takes its bus so tests can use a private one.
#include "platform/Appearance.h"
#include "platform/FileManager.h"
#include "platform/SessionPower.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <map>
#include <optional>

namespace tovrika::platform::linux_backend {

// The portal's org.freedesktop.appearance settings where a portal answers, else the palette. The
// portal's first answers arrive after construction, with a change notice.
class PortalAppearance : public QObject, public Appearance {
    Q_OBJECT
public:
    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus());
    bool isDark() const override;
    QColor accentColor() const override;
    ObserverToken addObserver(Handler handler) override;
    void removeObserver(ObserverToken token) override { observers_.erase(token); }
    bool usesPortal() const { return colorScheme_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void notify();
    QDBusConnection bus_;
    std::optional<uint> colorScheme_; // 0 no preference, 1 dark, 2 light
    QColor accent_;
    std::map<ObserverToken, Handler> observers_;
    ObserverToken next_ = 1;
};

// A portal value (color-scheme or accent-color) as we keep it.
std::optional<uint> portalColorScheme(const QVariant& value);
QColor portalAccentColor(const QVariant& value);

// logind: lock and end this session, restart and power off the machine.
class LogindSessionPower : public SessionPower {
public:
    explicit LogindSessionPower(QDBusConnection bus = QDBusConnection::systemBus());
    bool lockScreen() override;
    bool logOut() override;
    bool restart() override;
    bool shutDown() override;

private:
    bool call(const QString& path, const QString& interface, const QString& method, const QVariantList& args);
    QDBusConnection bus_;
};

// org.freedesktop.FileManager1.
class DBusFileManager : public FileManager {
public:
    explicit DBusFileManager(QDBusConnection bus = QDBusConnection::sessionBus());
    bool reveal(const QStringList& paths) override;
    bool showFolder(const QString& path) override;
    bool showItemProperties(const QStringList& paths) override;

private:
    bool call(const QString& method, const QStringList& paths);
    QDBusConnection bus_;
};

} // namespace tovrika::platform::linux_backend
