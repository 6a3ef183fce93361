#pragma once
// The status items other programs keep in the desktop's status area (on Linux their
// StatusNotifierItem icons) and the menus behind them. A press opens an item's menu; while it is
// open its entries can be read and pressed by position.
#include "platform/ObserverList.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika::platform {

class StatusItems {
public:
    struct Item {
        QString id; // unique for the item's life: a new registration, even by the same pid, differs
        qint64 pid = 0;
        QString title;
        QString executablePath;
        QString iconName; // a theme name or an absolute path; empty when `icon` is the picture
        QImage icon;
        bool operator==(const Item&) const = default;
    };
    struct MenuEntry {
        QString title; // empty for a separator
        bool separator = false;
        bool enabled = true;
        bool operator==(const MenuEntry&) const = default;
    };
    using Handler = std::function<void()>;
    using MenuHandler = std::function<void(const QString& id)>;

    virtual ~StatusItems() = default;
    // The items of other programs, in the order they appeared.
    virtual QList<Item> items() const = 0;
    // Presses the item: opens (and reads afresh) its menu, or activates an item without one. False
    // when the item is gone.
    virtual bool pressItem(const QString& id) = 0;
    // Whether a press makes the item's program show its own menu. Where it does not, a press only
    // reads the menu, and menu observers hear when the read has answered.
    virtual bool pressShowsMenu() const = 0;
    // The top level of the item's open menu; nothing while no menu is open or read yet.
    virtual std::optional<QList<MenuEntry>> openMenu(const QString& id) const = 0;
    // Presses the entry at `index` of the open menu. False when there is no such entry.
    virtual bool pressMenuEntry(const QString& id, int index) = 0;
    // Called on the main thread whenever items come, go or change.
    virtual ObserverToken addObserver(Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
    // Called on the main thread with the item's id each time its menu has been read afresh.
    virtual ObserverToken addMenuObserver(MenuHandler handler) = 0;
    virtual void removeMenuObserver(ObserverToken token) = 0;
};

} // namespace tovrika::platform
