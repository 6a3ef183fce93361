// What each tray item does when clicked: the shortcuts, the toggles, the program's own icon and
// the icons of menu-bar applications.
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "calculator/window/CalculatorLauncher.h"
#include "capture/CaptureActions.h"
#include "clipboard/ClipboardActions.h"
#include "desktop/DesktopActions.h"
#include "platform/Log.h"
#include "platform/Provider.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusBar.h"
#include "shell/ShellActions.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarPanel.h"
#include "windows/WindowActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tovrika {
namespace {

platform::Workspace& workspace() {
    return platform::service<platform::Workspace>();
}
platform::Scheduler& scheduler() {
    return platform::service<platform::Scheduler>();
}
QString trayTr(const char* text) {
    return QCoreApplication::translate("TrayArrangement", text);
}

// The desktop's own settings program, by its desktop entry; the first one installed.
QString systemSettingsEntry() {
    return taskbar::installedDesktopEntry({"org.gnome.Settings.desktop", "gnome-control-center.desktop",
                                           "systemsettings.desktop", "kde-systemsettings.desktop",
                                           "xfce-settings-manager.desktop", "cinnamon-settings.desktop",
                                           "org.kde.systemsettings.desktop"});
}

} // namespace

double TaskbarPanel::doubleClickInterval() const {
    if (auto* bar = platform::services().find<platform::StatusBar>()) return bar->doubleClickInterval();
    return 0.4;
}

int TaskbarPanel::trayIndexOf(const QString& key, std::optional<qint64> pid) const {
    for (qsizetype i = 0; i < tray_.size(); ++i)
        if (tray_[i].key == key && (!pid || tray_[i].pid == pid)) return int(i);
    return -1;
}

void TaskbarPanel::trayClicked(const QString& key) {
    const int index = trayIndexOf(key, std::nullopt);
    if (index >= 0) trayItemClicked(index, 1);
}

void TaskbarPanel::trayItemClicked(int index, int clickCount) {
    if (!running_ || index < 0 || index >= tray_.size()) return;
    const QString key = tray_[index].key;
    if (key == "shortcut:downloads")
        downloads_.toggle(trayButtonScreenRect(key));
    else if (key == "shortcut:clipboard")
        trayClipboard(index);
    else if (key == "shortcut:screenshot")
        trayScreenshot();
    else if (key == "shortcut:dictation")
        trayDictation();
    else if (key == "shortcut:settings")
        openSystemSettings();
    else if (key == "shortcut:trash")
        openTrashFolder();
    else if (key == "shortcut:calculator")
        openCalculatorWindow();
    else if (key == "chevron")
        showHiddenTray(index);
    else if (key.startsWith("app:"))
        trayIconClicked(index, clickCount);
    else if (key.startsWith("nc:vpn:"))
        ncClicked(index, QString(), true, clickCount);
    else if (key.startsWith("nc:cloud:"))
        ncClicked(index, QStringLiteral("folder"), true, clickCount);
    else if (key == "nc:launch")
        VpnTrayBridge::shared().launchApp();
    else if (key == "toggle:isolated")
        toggleIsolatedTray();
    else if (key == "toggle:composer")
        toggleComposerTray();
    else if (key == "toggle:autoswitch")
        toggleAutoSwitchTray();
    else if (key == "toggle:sleepblocker")
        toggleSleepBlockerTray();
}

void TaskbarPanel::trayItemContextMenu(int index) {
    if (!running_ || index < 0 || index >= tray_.size() || !tray_[index].menu || !view_) return;
    view_->popUpTrayMenu(index, *tray_[index].menu, 6);
}

std::shared_ptr<const TrayMenu> TaskbarPanel::hideIconMenu(const QString& bundlePath) {
    auto menu = std::make_shared<TrayMenu>();
    TrayMenuEntry hide;
    hide.title = trayTr("Hide icon");
    hide.representedObject = bundlePath;
    hide.action = [this](const QVariant& path) { hideTrayIcon(path); };
    menu->entries.append(hide);
    return menu;
}

// ---------------------------------------------------------------- application icons

void TaskbarPanel::trayIconClicked(int index, int clickCount) {
    if (index < 0 || index >= tray_.size() || !tray_[index].pid) return;
    const qint64 pid = *tray_[index].pid;
    if (pid != QCoreApplication::applicationPid()) {
        if (showMirroredMenu(pid, index)) return;
        if (pressStatusItem(pid)) return;
        for (const auto& a : workspace().runningApplications())
            if (a.pid == pid && !a.terminated) {
                if (a.hidden) workspace().unhide(pid);
                workspace().activate(pid);
                return;
            }
        return;
    }
    // The program's own icon: a double click opens the settings, a single one the status menu once
    // the double-click interval is over.
    if (pendingOwnTrayMenu_) scheduler().cancel(*pendingOwnTrayMenu_);
    pendingOwnTrayMenu_.reset();
    if (clickCount > 1) {
        platform::callProvider(&ShellActions::openSettingsWindow);
        return;
    }
    const QString key = tray_[index].key;
    const int generation = trayGeneration_;
    pendingOwnTrayMenu_ = scheduler().after(doubleClickInterval(), [this, key, pid, generation] {
        pendingOwnTrayMenu_.reset();
        if (generation != trayGeneration_ || !running_ || !view_) return;
        ApplicationDelegate* delegate = Application::shared().delegate();
        QObject* menu = delegate ? delegate->statusMenuObject() : nullptr;
        const int at = trayIndexOf(key, pid);
        if (menu && at >= 0) view_->popUpShellMenu(at, menu, 6);
    });
}

void TaskbarPanel::openTrayApp(const QVariant& value) {
    const int type = value.typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt &&
        type != QMetaType::ULongLong)
        return;
    const qint64 pid = value.toLongLong();
    if (pid == QCoreApplication::applicationPid()) return;
    if (pressStatusItem(pid)) return;
    for (const auto& a : workspace().runningApplications())
        if (a.pid == pid && !a.terminated) {
            if (a.hidden) workspace().unhide(pid);
            workspace().activate(pid);
            return;
        }
}

// ---------------------------------------------------------------- shortcuts

void TaskbarPanel::trayClipboard(int index) {
    if (index < 0 || index >= tray_.size() || !view_) return;
    const auto rect = view_->trayButtonRect(tray_[index].key);
    if (!rect) return;
    const QRect anchor =
        platform::service<platform::Screens>().coordinateSpace().globalToQt(*rect).toAlignedRect();
    platform::callProvider(&ClipboardActions::toggleClipboardTrayPopup, anchor);
}

void TaskbarPanel::trayScreenshot() {
    platform::callProvider(&CaptureActions::captureScreenshot);
}

void TaskbarPanel::trayDictation() {
    platform::callProvider(&CaptureActions::toggleLocalDictation);
}

void TaskbarPanel::openSystemSettings() {
    const QString entry = systemSettingsEntry();
    if (entry.isEmpty()) {
        platform::log(QStringLiteral("Tovrika: no desktop settings program is installed"));
        return;
    }
    workspace().openApplication(entry);
}

void TaskbarPanel::openTrashFolder() {
    // The desktop's trash: the files folder of the user's trash, whether or not it exists yet.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    workspace().openFile((data.isEmpty() ? QDir::homePath() + "/.local/share" : data) + "/Trash/files");
}

void TaskbarPanel::openCalculatorWindow() {
    if (auto* calculator = platform::services().find<CalculatorLauncher>()) {
        calculator->openOrFocus();
        return;
    }
    platform::log(QStringLiteral("Tovrika: no calculator installed; the tray's calculator does nothing"));
}

// ---------------------------------------------------------------- toggles

void TaskbarPanel::toggleIsolatedTray() {
    auto& s = Settings::shared();
    s.set(!s.flag(Settings::Key::isolatedAppsModeEnabled, false), Settings::Key::isolatedAppsModeEnabled);
    platform::callProvider(&WindowActions::setIsolatedAppsMode,
                           s.flag(Settings::Key::isolatedAppsModeEnabled, false));
    rebuildTray();
}

void TaskbarPanel::toggleComposerTray() {
    auto& s = Settings::shared();
    s.set(!s.flag(Settings::Key::composerPanelEnabled, true), Settings::Key::composerPanelEnabled);
    if (s.flag(Settings::Key::composerPanelEnabled, true))
        platform::callProvider(&WindowActions::startComposerPanel);
    else
        platform::callProvider(&WindowActions::stopComposerPanel);
    rebuildTray();
}

void TaskbarPanel::toggleAutoSwitchTray() {
    auto& s = Settings::shared();
    s.set(!s.flag(Settings::Key::autoSwitchLayoutEnabled, true), Settings::Key::autoSwitchLayoutEnabled);
    rebuildTray();
}

void TaskbarPanel::toggleSleepBlockerTray() {
    // The keep-awake feature stores its own flag once the switch is done.
    platform::callProvider(&DesktopActions::requestSleepBlockerToggle,
                           !Settings::shared().flag(Settings::Key::sleepBlockerEnabled, false));
    rebuildTray();
}

} // namespace tovrika
