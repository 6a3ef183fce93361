#pragma once
// Status items of scripted programs: a press opens the item's scripted menu at once, or, with
// `setReadsLate`, only when `finishRead` says the read has answered; presses of items and entries
// are recorded.
#include "platform/StatusItems.h"

#include <QMap>
#include <QSet>

namespace tovrika::platform::sim {

class SimStatusItems : public StatusItems {
public:
    QList<Item> items() const override { return items_; }
    bool pressItem(const QString& id) override;
    bool pressShowsMenu() const override { return !readsLate_; }
    std::optional<QList<MenuEntry>> openMenu(const QString& id) const override;
    bool pressMenuEntry(const QString& id, int index) override;
    ObserverToken addObserver(Handler handler) override { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { observers_.remove(token); }
    ObserverToken addMenuObserver(MenuHandler handler) override {
        return menuObservers_.add(std::move(handler));
    }
    void removeMenuObserver(ObserverToken token) override { menuObservers_.remove(token); }

    // Scripting.
    void add(const Item& item, const QList<QString>& menuTitles = {});
    void remove(const QString& id);
    // Replaces the item's menu; an open menu shows the new entries at the next press.
    void setMenu(const QString& id, const QList<QString>& titles);
    void closeMenus() { open_.clear(); }
    // A press only starts reading the menu; `finishRead` answers the reads pressed so far.
    void setReadsLate(bool late) { readsLate_ = late; }
    void finishRead(const QString& id);
    std::size_t menuObserverCount() const { return menuObservers_.size(); }
    std::size_t observerCount() const { return observers_.size(); }

    QStringList pressedItems;                          // ids
    QList<std::pair<QString, QString>> pressedEntries; // id, title

private:
    void notify();
    QList<Item> items_;
    QMap<QString, QList<MenuEntry>> menus_;
    QMap<QString, QList<MenuEntry>> open_;
    ObserverList<Handler> observers_;
    ObserverList<MenuHandler> menuObservers_;
    QSet<QString> reading_;
    bool readsLate_ = false;
};

} // namespace tovrika::platform::sim
