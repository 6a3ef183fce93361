#pragma once
// Observers by token: add, remove, and notify in the order added. Safe against an observer that
// adds or removes observers (itself included) while being notified, and usable from any thread.
#include <QString>
#include <QtGlobal>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tovrika::platform {

using ObserverToken = quint64;

template <class T> class ObserverList {
public:
    ObserverToken add(T observer) {
        std::lock_guard lock(mutex_);
        const ObserverToken token = next_++;
        entries_.emplace(token, std::make_shared<T>(std::move(observer)));
        return token;
    }
    // False when the token was not (or no longer) registered.
    bool remove(ObserverToken token) {
        std::lock_guard lock(mutex_);
        return entries_.erase(token) > 0;
    }
    // Calls `f` with each observer registered when the notification starts, skipping those removed
    // meanwhile; observers added meanwhile wait for the next one. No lock is held during a call.
    template <class F> void forEach(F&& f) const {
        std::vector<std::pair<ObserverToken, std::shared_ptr<T>>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot.assign(entries_.begin(), entries_.end());
        }
        for (auto& [token, observer] : snapshot) {
            {
                std::lock_guard lock(mutex_);
                if (!entries_.count(token)) continue;
            }
            f(*observer);
        }
    }
    template <class Pred> std::size_t countIf(Pred&& pred) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (auto& entry : entries_)
            if (pred(*entry.second)) ++n;
        return n;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    mutable std::mutex mutex_;
    std::map<ObserverToken, std::shared_ptr<T>> entries_;
    ObserverToken next_ = 1;
};

// An observer of a named notification; an empty name observes every notification.
template <class Handler> struct NamedObserver {
    QString name;
    Handler handler;
    bool observes(const QString& notification) const { return name.isEmpty() || name == notification; }
};

} // namespace tovrika::platform
