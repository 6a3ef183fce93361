#include "platform/StatusClickRouter.h"

namespace tovrika::platform {

StatusClickRouter::~StatusClickRouter() {
    if (pending_) scheduler_.cancel(*pending_);
}

void StatusClickRouter::cancel() {
    if (pending_) scheduler_.cancel(*pending_);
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
    if (!statusBar_) {
        showMenu();
        return;
    }
    pending_ = scheduler_.after(statusBar_->doubleClickInterval(), [this, showMenu = std::move(showMenu)] {
        pending_.reset();
        showMenu();
    });
}

} // namespace tovrika::platform
