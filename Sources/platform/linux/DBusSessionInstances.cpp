#include "platform/linux/DBusSessionInstances.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>

namespace tovrika::platform::linux_backend {

namespace {

const char* kActivationPath = "/SessionInstance";
const char* kActivationInterface = "com.kolbar.ostrevan.SessionInstance";

// What a second start calls on the sole owner.
class ActivationTarget : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kolbar.ostrevan.SessionInstance")
public:
    explicit ActivationTarget(std::function<void()> onActivate) : onActivate_(std::move(onActivate)) {}
public Q_SLOTS:
    Q_SCRIPTABLE void Activate() {
        if (onActivate_) onActivate_();
    }

private:
    std::function<void()> onActivate_;
};

} // namespace

std::optional<qint64> DBusSessionInstances::owner(const QString& identifier) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return std::nullopt;
    // One call: the bus answers an error for a name without an owner.
    const QDBusReply<uint> pid = bus.interface()->servicePid(identifier);
    if (!pid.isValid() || pid.value() == 0) return std::nullopt;
    return qint64(pid.value());
}

void DBusSessionInstances::claim(const QString& identifier) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return;
    // Queued: a copy that is still ending hands the name over when it goes.
    bus.interface()->registerService(identifier, QDBusConnectionInterface::QueueService,
                                     QDBusConnectionInterface::DontAllowReplacement);
}

SessionInstances::SoleClaim DBusSessionInstances::claimSole(const QString& identifier,
                                                            std::function<void()> onActivate) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return SoleClaim::noSession;
    // The object is there before the name, so a start that finds the name finds the object too.
    auto* target = new ActivationTarget(std::move(onActivate));
    target->setParent(QCoreApplication::instance()); // answers as long as the application lives
    bus.registerObject(kActivationPath, target, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(identifier, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return SoleClaim::taken;
    bus.unregisterObject(kActivationPath);
    delete target;
    return reply.isValid() ? SoleClaim::heldByOther : SoleClaim::noSession;
}

bool DBusSessionInstances::activateOwner(const QString& identifier, QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error) *error = QStringLiteral("no session bus");
        return false;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(identifier, kActivationPath, kActivationInterface, "Activate");
    const QDBusMessage answer = bus.call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ReplyMessage) return true;
    if (error) *error = answer.errorMessage();
    return false;
}

} // namespace tovrika::platform::linux_backend

#include "DBusSessionInstances.moc"
