#pragma once
// The tray: the shortcuts, the icons of menu-bar applications, the VPN client's icons and the
// toggles, in the user's order. It rebuilds only when what it shows changed; a click goes to the
// item's own handler.
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarView.h"
#include "taskbar/TrayContents.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarStage;
class DownloadsShelf;
class MenuBarMenus;
class VpnTrayBridge;
class TrayShortcuts;
class TrayArrangement;
class VpnTrayMenus;
namespace platform {
class Defaults;
class StatusBar;
class StatusItems;
} // namespace platform

class TrayArea : public TrayContents {
public:
    // What the tray can reach of the platform; a null one it does without.
    struct Services {
        platform::Scheduler& scheduler;
        platform::Workspace& workspace;
        platform::Defaults& defaults;
        platform::StatusItems* statusItems = nullptr;
        platform::StatusBar* statusBar = nullptr;
    };
    // The siblings a click on an item goes to, and that rebuild the tray after they act.
    struct Handlers {
        TrayShortcuts& shortcuts;
        TrayArrangement& arrangement;
        VpnTrayMenus& vpnMenus;
    };
    TrayArea(Settings& settings, VpnTrayBridge& vpn, TaskbarStage& bar, MenuBarMenus& menus,
             DownloadsShelf& downloads, const Handlers& handlers, const Services& services);

    const QList<TrayItem>& items() const override { return tray_; }
    void rebuild() override;
    // Rebuilds when the applications it shows are not the ones it was built from.
    void refreshApps();
    // The bar went away: pending clicks are dropped and delayed steps of this bar do nothing.
    void clear();
    int generation() const override { return generation_; }
    QList<platform::RunningApplication> trayApps() const override;
    int indexOf(const QString& key, std::optional<qint64> pid) const override;
    double doubleClickInterval() const override;

    // A click arrives with the item's index in items() and the click count.
    void clicked(const QString& key);
    void itemClicked(int trayIndex, int clickCount = 1);
    // A right click: the item's own menu, at once.
    void itemContextMenu(int trayIndex);
    // A status item's menu has been read: a click waiting for it shows the menu at its icon.
    void statusMenuRead(const QString& itemId);
    void openTrayApp(const QVariant& pid) override;
    bool ownTrayMenuPending() const { return pendingOwnTrayMenu_.has_value(); }

private:
    void iconClicked(int trayIndex, int clickCount);
    void appendShortcuts(QList<TrayItem>& items, const QColor& tint) const;
    void appendApps(QList<TrayItem>& items);
    void appendVpn(QList<TrayItem>& items);
    void appendToggles(QList<TrayItem>& items) const;
    void place(const QList<TrayItem>& items);
    std::shared_ptr<const TrayMenu> hideIconMenu(const QString& bundlePath);

    Settings& settings_;
    VpnTrayBridge& vpn_;
    TaskbarStage& bar_;
    MenuBarMenus& menus_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Defaults& defaults_;
    platform::StatusItems* statusItems_;
    platform::StatusBar* statusBar_;
    QList<TrayItem> tray_;
    QStringList trayAppsShown_; // what the tray was last built from
    std::optional<platform::TimerId> pendingOwnTrayMenu_;
    // Moves on at each teardown, so delayed tray steps of an earlier bar do nothing.
    int generation_ = 0;
    TrayShortcuts& shortcuts_;
    TrayArrangement& arrangement_;
    VpnTrayMenus& vpnMenus_;
    DownloadsShelf& downloads_;
};

} // namespace tovrika
