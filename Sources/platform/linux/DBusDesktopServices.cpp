#include "platform/linux/DBusDesktopServices.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QUrl>

namespace tovrika::platform::linux_backend {

namespace {
const char* kPortalService = "org.freedesktop.portal.Desktop";
const char* kPortalPath = "/org/freedesktop/portal/desktop";
const char* kPortalSettings = "org.freedesktop.portal.Settings";
const char* kAppearance = "org.freedesktop.appearance";

// Values arrive wrapped in one or two variants depending on the call.
QVariant unwrap(QVariant v) {
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

void logLine(const QString& line) {
    logToService("Tovrika platform: " + line);
}

// A failed reply is logged when it arrives; the caller is not kept waiting on a prompt.
bool sendAsync(QDBusConnection& bus, const QDBusMessage& msg) {
    if (!bus.isConnected()) return false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(msg));
    const QString what = msg.member();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [what](QDBusPendingCallWatcher* w) {
        if (w->isError()) logLine(what + " failed: " + w->error().message());
        w->deleteLater();
    });
    return true;
}
} // namespace

std::optional<uint> portalColorScheme(const QVariant& value) {
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    if (!ok || scheme > 2) return std::nullopt;
    return scheme;
}

QColor portalAccentColor(const QVariant& value) {
    const QVariant v = unwrap(value);
    double rgb[3] = {-1, -1, -1};
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg.beginStructure();
        arg >> rgb[0] >> rgb[1] >> rgb[2];
        arg.endStructure();
    } else {
        const QVariantList list = v.toList();
        for (int i = 0; i < 3 && list.size() == 3; ++i)
            rgb[i] = list[i].toDouble();
    }
    // Components outside 0...1 mean "no accent colour set".
    for (double c : rgb)
        if (c < 0 || c > 1) return {};
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

PortalAppearance::PortalAppearance(QDBusConnection bus) : bus_(bus) {
    if (bus_.isConnected()) {
        // The slot's argument types must be known before the connection, or it fails quietly.
        qRegisterMetaType<QDBusVariant>();
        bus_.connect(kPortalService, kPortalPath, kPortalSettings, "SettingChanged", this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        // Asked without waiting: the values count, and are announced, once the portal answers.
        for (const QString& key : {QStringLiteral("color-scheme"), QStringLiteral("accent-color")}) {
            QDBusMessage msg =
                QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, "Read");
            msg << QString(kAppearance) << key;
            auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this,
                    [this, key](QDBusPendingCallWatcher* w) {
                        const QDBusMessage reply = w->reply();
                        w->deleteLater();
                        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
                        onSettingChanged(kAppearance, key, QDBusVariant(reply.arguments().first()));
                    });
        }
    }
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool PortalAppearance::isDark() const {
    if (colorScheme_ && *colorScheme_ != 0) return *colorScheme_ == 1;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor PortalAppearance::accentColor() const {
    if (accent_.isValid()) return accent_;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QColor(0x00, 0x7a, 0xff);
    return QGuiApplication::palette().color(QPalette::Highlight);
}

ObserverToken PortalAppearance::addObserver(Handler handler) {
    const ObserverToken t = next_++;
    observers_.emplace(t, std::move(handler));
    return t;
}

void PortalAppearance::notify() {
    auto copy = observers_;
    for (auto& [token, handler] : copy)
        if (observers_.count(token)) handler();
}

void PortalAppearance::onSettingChanged(const QString& nameSpace, const QString& key,
                                        const QDBusVariant& value) {
    if (nameSpace != kAppearance) return;
    if (key == "color-scheme")
        colorScheme_ = portalColorScheme(value.variant());
    else if (key == "accent-color")
        accent_ = portalAccentColor(value.variant());
    else
        return;
    notify();
}

bool PortalAppearance::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        notify();
    return false;
}

// ---------------------------------------------------------------- logind

LogindSessionPower::LogindSessionPower(QDBusConnection bus) : bus_(bus) {}

bool LogindSessionPower::call(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& args) {
    QDBusMessage msg = QDBusMessage::createMethodCall("org.freedesktop.login1", path, interface, method);
    msg.setArguments(args);
    return sendAsync(bus_, msg);
}

// "auto" is logind's name for the caller's own session.
bool LogindSessionPower::lockScreen() {
    return call("/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "Lock", {});
}
bool LogindSessionPower::logOut() {
    return call("/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "Terminate", {});
}
// Interactive, so the system may ask for authorisation instead of refusing.
bool LogindSessionPower::restart() {
    return call("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Reboot", {true});
}
bool LogindSessionPower::shutDown() {
    return call("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PowerOff", {true});
}

// ---------------------------------------------------------------- file manager

DBusFileManager::DBusFileManager(QDBusConnection bus) : bus_(bus) {}

bool DBusFileManager::call(const QString& method, const QStringList& paths) {
    QStringList uris;
    for (const QString& p : paths) {
        if (p.isEmpty()) continue;
        uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
    }
    if (uris.isEmpty()) return false;
    QDBusMessage msg =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", method);
    msg << uris << QString();
    return sendAsync(bus_, msg);
}

bool DBusFileManager::reveal(const QStringList& paths) {
    return call("ShowItems", paths);
}
bool DBusFileManager::showFolder(const QString& path) {
    return call("ShowFolders", {path});
}
bool DBusFileManager::showItemProperties(const QStringList& paths) {
    return call("ShowItemProperties", paths);
}

} // namespace tovrika::platform::linux_backend
