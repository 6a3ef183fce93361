#include "platform/linux/LogindPower.h"

#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QProcess>

namespace tovrika::platform::linux_backend {

namespace {
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
constexpr const char* kUPower = "org.freedesktop.UPower";
constexpr const char* kUPowerPath = "/org/freedesktop/UPower";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
} // namespace

LogindPower::LogindPower(QDBusConnection bus) : bus_(std::move(bus)) {
    bus_.connect(kUPower, kUPowerPath, kProperties, "PropertiesChanged", this,
                 SLOT(upowerPropertiesChanged(QString, QVariantMap, QStringList)));
}

void LogindPower::inhibitLidSleep(const QString& why, Reply reply) {
    if (lock_.isValid()) return reply(true, {});
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, "Inhibit");
    call << QString("handle-lid-switch:sleep") << QString("Tovrika") << why << QString("block");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, reply](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> answer = *w;
        if (answer.isError()) return reply(false, answer.error().message());
        // The lock lasts as long as this descriptor stays open.
        lock_ = answer.value();
        reply(lock_.isValid(), lock_.isValid() ? QString() : QStringLiteral("no descriptor in the reply"));
    });
}

void LogindPower::releaseLidSleep() {
    lock_ = QDBusUnixFileDescriptor();
}

std::optional<QVariant> LogindPower::upowerProperty(const char* name) const {
    QDBusMessage call = QDBusMessage::createMethodCall(kUPower, kUPowerPath, kProperties, "Get");
    call << QString(kUPower) << QString(name);
    QDBusReply<QDBusVariant> reply = bus_.call(call, QDBus::Block, 1000);
    if (!reply.isValid()) return std::nullopt;
    return reply.value().variant();
}

std::optional<bool> LogindPower::lidClosed() const {
    const auto present = upowerProperty("LidIsPresent");
    if (!present || !present->toBool()) return std::nullopt;
    const auto closed = upowerProperty("LidIsClosed");
    if (!closed) return std::nullopt;
    return closed->toBool();
}

std::optional<bool> LogindPower::onBattery() const {
    const auto battery = upowerProperty("OnBattery");
    if (!battery) return std::nullopt;
    return battery->toBool();
}

ObserverToken LogindPower::addObserver(std::function<void()> changed) {
    return observers_.add(std::move(changed));
}
void LogindPower::removeObserver(ObserverToken token) {
    observers_.remove(token);
}

void LogindPower::upowerPropertiesChanged(const QString& interface, const QVariantMap&, const QStringList&) {
    if (interface != kUPower) return;
    observers_.forEach([](const std::function<void()>& f) { f(); });
}

bool LogindPower::turnDisplayOff() {
    return QProcess::startDetached("xset", {"dpms", "force", "off"});
}

} // namespace tovrika::platform::linux_backend
