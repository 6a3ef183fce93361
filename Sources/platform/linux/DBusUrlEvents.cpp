#include "platform/linux/DBusUrlEvents.h"

#include "platform/Log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace tovrika::platform::linux_backend {
namespace {
const char* kObjectPath = "/UrlEvents";
const char* kInterface = "com.kolbar.tovrika.UrlEvents";
} // namespace

DBusUrlEvents::DBusUrlEvents(QString busName) : busName_(std::move(busName)) {}

bool DBusUrlEvents::registerObject() {
    if (!objectRegistered_)
        objectRegistered_ = QDBusConnection::sessionBus().registerObject(
            kObjectPath, this, QDBusConnection::ExportScriptableSlots);
    return objectRegistered_;
}

UrlEvents::Claim DBusUrlEvents::claimInstance() {
    if (claimed_) return Claim::claimed;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return Claim::unavailable;
    // The object is there before the name, so a call that finds the name finds the object.
    registerObject();
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        busName_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        log(QString("Tovrika: the session bus did not answer the claim of %1 (%2); this start goes on alone")
                .arg(busName_, reply.error().message()));
        return Claim::unavailable;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Claim::heldByOther;
    claimed_ = true;
    return Claim::claimed;
}

void DBusUrlEvents::setHandler(Handler handler) {
    handler_ = std::move(handler);
    if (!claimed_ && claimInstance() != Claim::claimed) return;
    if (handler_ && !early_.isEmpty()) handler_(std::exchange(early_, {}));
}

bool DBusUrlEvents::sendToRunningInstance(const QStringList& urls) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, kObjectPath, kInterface, "openUrls");
    call << urls;
    // The running suite answers on receipt, before it acts on the addresses; a loaded machine can still
    // keep its event loop busy for seconds.
    QDBusMessage reply = bus.call(call, QDBus::Block, 25000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DBusUrlEvents::openUrls(const QStringList& urls) {
    if (!handler_) {
        early_ += urls;
        return;
    }
    // Acted on at the next turn of the event loop, so the caller's reply is not held up by the work.
    QMetaObject::invokeMethod(
        this,
        [this, urls] {
            if (handler_) handler_(urls);
        },
        Qt::QueuedConnection);
}

} // namespace tovrika::platform::linux_backend
