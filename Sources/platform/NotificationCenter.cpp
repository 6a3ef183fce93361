#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika::platform {

ObserverToken NotificationCenter::addObserver(const QString& name, Handler handler) {
    std::lock_guard lock(mutex_);
    ObserverToken token = next_++;
    observers_.emplace(token, Entry{name, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(ObserverToken token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    // Copy the matching handlers first so an observer may add or remove observers while handling.
    std::vector<std::pair<ObserverToken, Handler>> matching;
    {
        std::lock_guard lock(mutex_);
        for (auto& [token, entry] : observers_)
            if (entry.name.isEmpty() || entry.name == name) matching.emplace_back(token, entry.handler);
    }
    for (auto& [token, handler] : matching) {
        {
            std::lock_guard lock(mutex_);
            if (!observers_.count(token)) continue; // removed by an earlier handler
        }
        handler(userInfo);
    }
}

std::size_t NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& [token, entry] : observers_)
        if (entry.name == name) ++n;
    return n;
}

NotificationCenter& NotificationCenter::defaultCenter() {
    if (auto* installed = services().find<NotificationCenter>()) return *installed;
    return processWide<NotificationCenter>();
}

} // namespace tovrika::platform
