#include "platform/StatusClickRouter.h"

#include "platform/Services.h"

namespace tovrika::platform {

StatusClickRouter::~StatusClickRouter() {
    // The services may be gone already when the owner outlives them at shutdown.
    if (pending_)
        if (auto* s = services().find<Scheduler>()) s->cancel(*pending_);
}

void StatusClickRouter::cancel() {
    if (pending_) service<Scheduler>().cancel(*pending_);
    pending_.reset();
}

void StatusClickRouter::click(MouseButton button, int clickCount, std::function<void()> showMenu,
                              std::function<void()> doubleClicked) {
    cancel();
    if (button == MouseButton::right) {
        showMenu();
        return;
    }
    if (clickCount >= 2) {
        doubleClicked();
        return;
    }
    pending_ = service<Scheduler>().after(service<StatusBar>().doubleClickInterval(),
                                          [this, showMenu = std::move(showMenu)] {
                                              pending_.reset();
                                              showMenu();
                                          });
}

} // namespace tovrika::platform
