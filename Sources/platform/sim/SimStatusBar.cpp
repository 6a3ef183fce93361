#include "platform/sim/SimStatusBar.h"

namespace tovrika::platform::sim {

void SimStatusItem::popUpMenu(QObject* menu) {
    menusShown.append(menu);
    if (whileMenuOpen) whileMenuOpen(menu);
}

void SimStatusItem::click(MouseButton button, int clickCount) {
    if (button_ && handler_) handler_(button, clickCount);
}

std::shared_ptr<StatusItem> SimStatusBar::addItem() {
    auto item = std::make_shared<SimStatusItem>(itemsHaveButtons);
    items.append(item);
    return item;
}

} // namespace tovrika::platform::sim
