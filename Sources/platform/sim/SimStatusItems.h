#pragma once
// Status items of scripted programs: a press opens the item's scripted menu at once; presses of
// items and entries are recorded.
#include "platform/StatusItems.h"

#include <QMap>

namespace tovrika::platform::sim {

class SimStatusItems : public StatusItems {
public:
    QList<Item> items() const override { return items_; }
    bool pressItem(const QString& id) override;
    std::optional<QList<MenuEntry>> openMenu(const QString& id) const override;
    bool pressMenuEntry(const QString& id, int index) override;
    ObserverToken addObserver(Handler handler) override { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { observers_.remove(token); }

    // Scripting.
    void add(const Item& item, const QList<QString>& menuTitles = {});
    void remove(const QString& id);
    // Replaces the item's menu; an open menu shows the new entries at the next press.
    void setMenu(const QString& id, const QList<QString>& titles);
    void closeMenus() { open_.clear(); }
    std::size_t observerCount() const { return observers_.size(); }

    QStringList pressedItems;                          // ids
    QList<std::pair<QString, QString>> pressedEntries; // id, title

private:
    void notify();
    QList<Item> items_;
    QMap<QString, QList<MenuEntry>> menus_;
    QMap<QString, QList<MenuEntry>> open_;
    ObserverList<Handler> observers_;
};

} // namespace tovrika::platform::sim
