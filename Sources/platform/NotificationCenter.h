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

    static NotificationCenter& defaultCenter();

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
};

} // namespace tovrika::platform
