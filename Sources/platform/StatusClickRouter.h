#pragma once
// The clicks of a menu-bar status item: a right click opens its menu at once, a double click does
// the item's own action, and a single left click opens the menu only once the double-click
// interval has passed without a second click.
#include "platform/Scheduler.h"
#include "platform/StatusBar.h"

#include <functional>
#include <optional>

namespace tovrika::platform {

class StatusClickRouter {
public:
    // Without a status bar no second click is waited for: a single click opens the menu at once.
    StatusClickRouter(Scheduler& scheduler, StatusBar* statusBar)
        : scheduler_(scheduler), statusBar_(statusBar) {}
    ~StatusClickRouter();
    StatusClickRouter(const StatusClickRouter&) = delete;
    StatusClickRouter& operator=(const StatusClickRouter&) = delete;

    void click(MouseButton button, int clickCount, std::function<void()> showMenu,
               std::function<void()> doubleClicked);
    // Drops a menu that a single click has scheduled.
    void cancel();
    std::optional<TimerId> pending() const { return pending_; }

private:
    Scheduler& scheduler_;
    StatusBar* statusBar_;
    std::optional<TimerId> pending_;
};

} // namespace tovrika::platform
