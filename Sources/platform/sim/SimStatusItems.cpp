#include "platform/sim/SimStatusItems.h"

namespace tovrika::platform::sim {

bool SimStatusItems::pressItem(const QString& id) {
    for (const Item& i : items_)
        if (i.id == id) {
            pressedItems << id;
            if (!menus_.contains(id)) return true;
            if (readsLate_) {
                open_.remove(id);
                reading_.insert(id);
                return true;
            }
            open_.insert(id, menus_.value(id));
            return true;
        }
    return false;
}

void SimStatusItems::finishRead(const QString& id) {
    if (!reading_.remove(id) || !menus_.contains(id)) return;
    open_.insert(id, menus_.value(id));
    menuObservers_.forEach([&](const MenuHandler& h) { h(id); });
}

std::optional<QList<StatusItems::MenuEntry>> SimStatusItems::openMenu(const QString& id) const {
    const auto it = open_.find(id);
    if (it == open_.end()) return std::nullopt;
    return *it;
}

bool SimStatusItems::pressMenuEntry(const QString& id, int index) {
    const auto it = open_.find(id);
    if (it == open_.end() || index < 0 || index >= it->size() || (*it)[index].separator) return false;
    pressedEntries.append({id, (*it)[index].title});
    open_.erase(it);
    return true;
}

void SimStatusItems::add(const Item& item, const QList<QString>& titles) {
    items_.append(item);
    if (!titles.isEmpty()) setMenu(item.id, titles);
    notify();
}

void SimStatusItems::remove(const QString& id) {
    items_.removeIf([&](const Item& i) { return i.id == id; });
    menus_.remove(id);
    open_.remove(id);
    reading_.remove(id);
    notify();
}

void SimStatusItems::setMenu(const QString& id, const QList<QString>& titles) {
    QList<MenuEntry> entries;
    for (const QString& t : titles) {
        MenuEntry e;
        e.title = t;
        e.separator = t.isEmpty();
        entries.append(e);
    }
    menus_.insert(id, entries);
}

void SimStatusItems::notify() {
    observers_.forEach([](const Handler& h) { h(); });
}

} // namespace tovrika::platform::sim
