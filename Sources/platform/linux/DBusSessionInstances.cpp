#include "platform/linux/DBusSessionInstances.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace tovrika::platform::linux_backend {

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

} // namespace tovrika::platform::linux_backend
