#include "platform/NotificationCenter.h"

namespace tovrika::platform {

ObserverToken NotificationCenter::addObserver(const QString& name, Handler handler) {
    return observers_.add({name, std::move(handler)});
}

void NotificationCenter::removeObserver(ObserverToken token) {
    observers_.remove(token);
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    observers_.forEach([&](const NamedObserver<Handler>& o) {
        if (o.observes(name)) o.handler(userInfo);
    });
}

std::size_t NotificationCenter::observerCount(const QString& name) const {
    return observers_.countIf([&](const NamedObserver<Handler>& o) { return o.name == name; });
}

} // namespace tovrika::platform
