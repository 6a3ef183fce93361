#pragma once
#include "platform/ObserverList.h"

#include <functional>
// The counts applications put on their launcher entries (unread mail, messages), which a bar
// mirrors on its buttons.
#include <QMap>
#include <QString>

namespace tovrika::platform {

class LauncherBadges {
public:
    virtual ~LauncherBadges() = default;
    // Badge texts by desktop entry id ("org.example.Mail.desktop"); only visible badges.
    virtual QMap<QString, QString> badges() const = 0;

    // True when a change of the badges is told to the observers, so nobody needs to read them
    // again on a timer.
    virtual bool announcesChanges() const { return false; }
    using ChangeHandler = std::function<void()>;
    ObserverToken addObserver(ChangeHandler handler) { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) { observers_.remove(token); }

protected:
    void notifyChanged() {
        observers_.forEach([](const ChangeHandler& h) { h(); });
    }

private:
    ObserverList<ChangeHandler> observers_;
};

} // namespace tovrika::platform
