// The VPN client's tray menus and clicks; every command goes through the owner-checked bridge.
#include "platform/Services.h"
#include "taskbar/TaskbarPanel.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("VpnTrayMenus", text);
}

TrayMenuEntry command(const QString& title, const QString& clientId, const QString& action,
                      const QString& target) {
    TrayMenuEntry e;
    e.title = title;
    e.representedObject = clientId;
    e.action = [action, target](const QVariant& sender) {
        VpnTrayBridge::shared().send(action, TaskbarPanel::ncSlot(sender), target);
    };
    return e;
}

} // namespace

QString TaskbarPanel::ncSlot(const QVariant& sender) {
    return sender.typeId() == QMetaType::QString ? sender.toString() : QString();
}

TrayMenu TaskbarPanel::ncVpnMenu(const VpnTrayBridge::Slot& slot) {
    const bool on = VpnTrayBridge::shared().vpnStatus == QLatin1String("connected") && slot.vpnOwner;
    TrayMenu m;
    m.entries << command(on ? tr("Turn VPN off") : tr("Turn VPN on"), slot.clientId, "toggleVpn", "");
    TrayMenuEntry separator;
    separator.separator = true;
    m.entries << separator;
    m.entries << command(tr("Open Ostrevan Connect"), slot.clientId, "openApp", "");
    m.entries << command(tr("Change server"), slot.clientId, "changeServer", "");
    m.entries << command(tr("Repair internet"), slot.clientId, "repair", "");
    return m;
}

TrayMenu TaskbarPanel::ncCloudMenu(const VpnTrayBridge::Slot& slot) {
    TrayMenu m;
    m.entries << command(tr("Open My folder"), slot.clientId, "openApp", "folder");
    m.entries << command(tr("Open Ostrevan Connect"), slot.clientId, "openApp", "");
    m.entries << command(slot.fsRunning ? tr("Stop sharing on the network") : tr("Share on the network"),
                         slot.clientId, "fsToggle", "");
    TrayMenuEntry remote =
        command(slot.fsRemote ? tr("Stop sharing over the internet") : tr("Share over the internet"),
                slot.clientId, "remoteToggle", "");
    remote.enabled = slot.fsRunning;
    m.entries << remote;
    return m;
}

void TaskbarPanel::ncClicked(int index, const QString& target, bool menuFirst, int clickCount) {
    if (index < 0 || index >= tray_.size()) return;
    const QString id = tray_[index].ncClientId;
    auto& s = platform::service<platform::Scheduler>();
    if (ncClickWork_) s.cancel(*ncClickWork_);
    ncClickWork_.reset();
    if (clickCount > 1) {
        VpnTrayBridge::shared().send(QStringLiteral("openApp"), id, target);
        return;
    }
    if (!menuFirst) return;
    const QString key = tray_[index].key;
    const int generation = trayGeneration_;
    ncClickWork_ = s.after(doubleClickInterval(), [this, key, generation] {
        ncClickWork_.reset();
        if (generation != trayGeneration_ || !running_) return;
        // The icon as it is now: a rebuild meanwhile made new buttons and menus.
        const int at = trayIndexOf(key, std::nullopt);
        if (at >= 0 && tray_[at].menu && view_) view_->popUpTrayMenu(at, *tray_[at].menu, 6);
    });
}

} // namespace tovrika
