// What each tray item does when clicked: the shortcuts and toggles go to their own handlers, the
// program's own icon opens the suite's menu, menu-bar applications their menus.
#include "api/ShellActions.h"
#include "platform/StatusBar.h"
#include "taskbar/DownloadsShelf.h"
#include "taskbar/MenuBarMenus.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayArea.h"
#include "taskbar/TrayArrangement.h"
#include "taskbar/TrayShortcuts.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/VpnTrayMenus.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

QString trayTr(const char* text) {
    return QCoreApplication::translate("TrayArrangement", text);
}

} // namespace

double TrayArea::doubleClickInterval() const {
    if (auto* bar = statusBar_) return bar->doubleClickInterval();
    return 0.4;
}

int TrayArea::indexOf(const QString& key, std::optional<qint64> pid) const {
    for (qsizetype i = 0; i < tray_.size(); ++i)
        if (tray_[i].key == key && (!pid || tray_[i].pid == pid)) return int(i);
    return -1;
}

void TrayArea::clicked(const QString& key) {
    const int index = indexOf(key, std::nullopt);
    if (index >= 0) itemClicked(index, 1);
}

void TrayArea::itemClicked(int index, int clickCount) {
    if (!bar_.isRunning() || index < 0 || index >= tray_.size()) return;
    const QString key = tray_[index].key;
    if (key == "shortcut:downloads")
        downloads_.toggle(bar_.trayButtonScreenRect(key));
    else if (key == "shortcut:clipboard")
        shortcuts_.clipboard(index);
    else if (key == "shortcut:screenshot")
        shortcuts_.screenshot();
    else if (key == "shortcut:dictation")
        shortcuts_.dictation();
    else if (key == "shortcut:settings")
        shortcuts_.openSystemSettings();
    else if (key == "shortcut:trash")
        shortcuts_.openTrashFolder();
    else if (key == "shortcut:calculator")
        shortcuts_.openCalculatorWindow();
    else if (key == "chevron")
        arrangement_.showHidden(index);
    else if (key.startsWith("app:"))
        iconClicked(index, clickCount);
    else if (key.startsWith("nc:vpn:"))
        vpnMenus_.clicked(index, QString(), true, clickCount);
    else if (key.startsWith("nc:cloud:"))
        vpnMenus_.clicked(index, QStringLiteral("folder"), true, clickCount);
    else if (key == "nc:launch")
        vpn_.launchApp();
    else if (key == "toggle:isolated")
        shortcuts_.toggleIsolated();
    else if (key == "toggle:composer")
        shortcuts_.toggleComposer();
    else if (key == "toggle:autoswitch")
        shortcuts_.toggleAutoSwitch();
    else if (key == "toggle:sleepblocker")
        shortcuts_.toggleSleepBlocker();
}

void TrayArea::itemContextMenu(int index) {
    auto* view = bar_.view();
    if (!bar_.isRunning() || index < 0 || index >= tray_.size() || !tray_[index].menu || !view) return;
    view->popUpTrayMenu(index, *tray_[index].menu, 6);
}

std::shared_ptr<const TrayMenu> TrayArea::hideIconMenu(const QString& bundlePath) {
    auto menu = std::make_shared<TrayMenu>();
    TrayMenuEntry hide;
    hide.title = trayTr("Hide icon");
    hide.representedObject = bundlePath;
    hide.action = [this](const QVariant& path) { arrangement_.hideIcon(path); };
    menu->entries.append(hide);
    return menu;
}

// ---------------------------------------------------------------- application icons

void TrayArea::statusMenuRead(const QString& itemId) {
    const auto pid = menus_.menuRead(itemId);
    if (!pid || !bar_.isRunning()) return;
    for (qsizetype i = 0; i < tray_.size(); ++i)
        if (tray_[i].pid == pid) {
            menus_.showMirroredMenu(*pid, int(i));
            return;
        }
}

void TrayArea::iconClicked(int index, int clickCount) {
    if (index < 0 || index >= tray_.size() || !tray_[index].pid) return;
    const qint64 pid = *tray_[index].pid;
    if (pid != QCoreApplication::applicationPid()) {
        if (menus_.showMirroredMenu(pid, index)) return;
        if (menus_.pressStatusItem(pid)) return;
        for (const auto& a : workspace_.runningApplications())
            if (a.pid == pid && !a.terminated) {
                if (a.hidden) workspace_.unhide(pid);
                workspace_.activate(pid);
                return;
            }
        return;
    }
    // The program's own icon does what a click on the suite's status item does: while a recording
    // runs it stops it (the item may lie under the bar, out of reach); otherwise a double click
    // opens the settings, a single one the status menu once the double-click interval is over.
    if (pendingOwnTrayMenu_) scheduler_.cancel(*pendingOwnTrayMenu_);
    pendingOwnTrayMenu_.reset();
    if (bar_.takeStatusClick()) return;
    if (clickCount > 1) {
        if (auto* settingsWindow = bar_.peers().settingsWindow) settingsWindow->openSettingsWindow();
        return;
    }
    const QString key = tray_[index].key;
    const int generation = generation_;
    pendingOwnTrayMenu_ = scheduler_.after(doubleClickInterval(), [this, key, pid, generation] {
        pendingOwnTrayMenu_.reset();
        auto* view = bar_.view();
        if (generation != generation_ || !bar_.isRunning() || !view) return;
        QObject* menu = bar_.statusMenu();
        const int at = indexOf(key, pid);
        if (menu && at >= 0) view->popUpShellMenu(at, menu, 6);
    });
}

void TrayArea::openTrayApp(const QVariant& value) {
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
        type != QMetaType::ULongLong)
        return;
    const qint64 pid = value.toLongLong();
    if (pid == QCoreApplication::applicationPid()) return;
    if (menus_.pressStatusItem(pid)) return;
    for (const auto& a : workspace_.runningApplications())
        if (a.pid == pid && !a.terminated) {
            if (a.hidden) workspace_.unhide(pid);
            workspace_.activate(pid);
            return;
        }
}

} // namespace tovrika
