#pragma once
// The VPN client's tray menus and clicks; every command goes through the owner-checked bridge.
#include "platform/Scheduler.h"
#include "taskbar/TrayMenu.h"
#include "taskbar/VpnTrayBridge.h"

#include <optional>

namespace tovrika {

class TaskbarStage;
class TrayContents;

class VpnTrayMenus {
public:
    VpnTrayMenus(VpnTrayBridge& vpn, TaskbarStage& bar, TrayContents& tray, platform::Scheduler& scheduler)
        : vpn_(vpn), bar_(bar), tray_(tray), scheduler_(scheduler) {}

    TrayMenu vpnMenu(const VpnTrayBridge::Slot& slot);
    TrayMenu cloudMenu(const VpnTrayBridge::Slot& slot);
    // A single click shows the item's menu once the double-click interval is over; a double click
    // opens the client at `target`.
    void clicked(int trayIndex, const QString& target, bool menuFirst, int clickCount);
    bool clickPending() const { return clickWork_.has_value(); }
    void cancel();
    static QString slotOf(const QVariant& sender);

private:
    TrayMenuEntry command(const QString& title, const QString& clientId, const QString& action,
                          const QString& target);

    VpnTrayBridge& vpn_;
    TaskbarStage& bar_;
    TrayContents& tray_;
    platform::Scheduler& scheduler_;
    std::optional<platform::TimerId> clickWork_;
};

} // namespace tovrika
