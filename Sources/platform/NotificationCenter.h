#pragma once
// In-process named notifications, posted synchronously on the posting thread.
#include "platform/ObserverList.h"
#include <QString>
#include <QVariantMap>
#include <functional>

namespace tovrika::platform {

class NotificationCenter {
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;

    // An empty name observes every notification.
    ObserverToken addObserver(const QString& name, Handler handler);
    void removeObserver(ObserverToken token);
    void post(const QString& name, const QVariantMap& userInfo = {});
    std::size_t observerCount(const QString& name) const;

private:
    ObserverList<NamedObserver<Handler>> observers_;
};

// Notifications between processes (the D-Bus session bus on Linux).
class DistributedNotifications {
public:
    using Handler =
        std::function<void(const QString& name, const QString& object, const QVariantMap& userInfo)>;
    virtual ~DistributedNotifications() = default;
    // Handlers run on the main thread. An empty name observes every notification.
    virtual ObserverToken addObserver(const QString& name, Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
    virtual void post(const QString& name, const QString& object = {}, const QVariantMap& userInfo = {}) = 0;

    // For messages that must come from one peer: the handler also gets the sender's unique bus
    // name (empty where the transport cannot tell).
    using SenderHandler =
        std::function<void(const QString& name, const QVariantMap& userInfo, const QString& sender)>;
    virtual ObserverToken addSenderObserver(const QString& name, SenderHandler handler) = 0;
    // The unique name that owns a well-known bus name now; empty when nobody owns it.
    virtual QString nameOwner(const QString& wellKnownName) const = 0;
    // Sends to one peer only (its unique name); nothing goes out with an empty peer.
    virtual void postTo(const QString& peer, const QString& name, const QVariantMap& userInfo) = 0;

protected:
    // One observer of either kind, so both share one token space.
    struct Observer {
        QString name;
        Handler plain;
        SenderHandler withSender;
        bool observes(const QString& notification) const { return name.isEmpty() || name == notification; }
        void deliver(const QString& n, const QString& object, const QVariantMap& info,
                     const QString& sender) const {
            if (plain) plain(n, object, info);
            if (withSender) withSender(n, info, sender);
        }
    };
};

} // namespace tovrika::platform
