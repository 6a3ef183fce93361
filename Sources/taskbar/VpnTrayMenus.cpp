#include "taskbar/VpnTrayMenus.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayContents.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("VpnTrayMenus", text);
}

} // namespace

TrayMenuEntry VpnTrayMenus::command(const QString& title, const QString& clientId, const QString& action,
                                    const QString& target) {
    TrayMenuEntry e;
    e.title = title;
    e.representedObject = clientId;
    // The bridge outlives every menu: it belongs to the provider that owns the bar.
    e.action = [vpn = &vpn_, action, target](const QVariant& sender) {
        vpn->send(action, slotOf(sender), target);
    };
    return e;
}

QString VpnTrayMenus::slotOf(const QVariant& sender) {
    return sender.typeId() == QMetaType::QString ? sender.toString() : QString();
}

TrayMenu VpnTrayMenus::vpnMenu(const VpnTrayBridge::Slot& slot) {
    const bool on = vpn_.vpnStatus == QLatin1String("connected") && slot.vpnOwner;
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

TrayMenu VpnTrayMenus::cloudMenu(const VpnTrayBridge::Slot& slot) {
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

void VpnTrayMenus::cancel() {
    if (clickWork_) scheduler_.cancel(*clickWork_);
    clickWork_.reset();
}

void VpnTrayMenus::clicked(int index, const QString& target, bool menuFirst, int clickCount) {
    if (index < 0 || index >= tray_.items().size()) return;
    const QString id = tray_.items()[index].ncClientId;
    cancel();
    if (clickCount > 1) {
        vpn_.send(QStringLiteral("openApp"), id, target);
        return;
    }
    if (!menuFirst) return;
    const QString key = tray_.items()[index].key;
    const int generation = tray_.generation();
    clickWork_ = scheduler_.after(tray_.doubleClickInterval(), [this, key, generation] {
        clickWork_.reset();
        if (generation != tray_.generation() || !bar_.isRunning()) return;
        // The icon as it is now: a rebuild meanwhile made new buttons and menus.
        const int at = tray_.indexOf(key, std::nullopt);
        auto* view = bar_.view();
        if (at >= 0 && tray_.items()[at].menu && view) view->popUpTrayMenu(at, *tray_.items()[at].menu, 6);
    });
}

} // namespace tovrika
