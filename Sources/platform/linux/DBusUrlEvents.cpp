#include "platform/linux/DBusUrlEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace tovrika::platform::linux_backend {
namespace {
const char* kObjectPath = "/UrlEvents";
const char* kInterface = "com.kolbar.tovrika.UrlEvents";
} // namespace

DBusUrlEvents::DBusUrlEvents(QString busName) : busName_(std::move(busName)) {}

void DBusUrlEvents::setHandler(Handler handler) {
    handler_ = std::move(handler);
    if (registered_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    registered_ = bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots) &&
                  bus.registerService(busName_);
}

bool DBusUrlEvents::sendToRunningInstance(const QStringList& urls) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(busName_, kObjectPath, kInterface, "openUrls");
    call << urls;
    QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void DBusUrlEvents::openUrls(const QStringList& urls) {
    if (handler_) handler_(urls);
}

} // namespace tovrika::platform::linux_backend
