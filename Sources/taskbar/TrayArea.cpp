// Building the tray: its items in the user's order, made again only when what it shows changed.
#include "taskbar/TrayArea.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Defaults.h"
#include "platform/StatusItems.h"
#include "platform/SymbolImages.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/MenuBarMenus.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayArrangement.h"
#include "taskbar/TrayShortcuts.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/VpnTrayMenus.h"
#include "ui/Emblem.h"

#include <QCoreApplication>
#include <QSet>

namespace tovrika {
namespace {

QStringList stringList(platform::Defaults& defaults, const char* key) {
    QStringList out;
    for (const QVariant& v : defaults.object(key).toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
// What a tray built from these applications shows of them.
QStringList trayAppsKeys(const QList<platform::RunningApplication>& apps) {
    QStringList keys;
    for (const auto& a : apps)
        keys << QStringLiteral("%1|%2|%3|%4").arg(a.pid).arg(taskbar::trayAppPath(a), a.name, a.iconName);
    return keys;
}
QString trayTr(const char* text) {
    return QCoreApplication::translate("TaskbarTray", text);
}
TrayItem symbolItem(const char* key, const char* symbol, double size, const QString& tooltip,
                    const QColor& tint, int w = 22, int h = 22) {
    TrayItem t;
    t.key = key;
    t.symbol = symbol;
    t.symbolPointSize = size;
    t.tint = tint;
    t.tooltip = tooltip;
    t.width = w;
    t.height = h;
    return t;
}
// Other programs' status items by process, the first of each.
QMap<qint64, platform::StatusItems::Item> statusItemsByPid(platform::StatusItems* items) {
    const qint64 own = QCoreApplication::applicationPid();
    QMap<qint64, platform::StatusItems::Item> out;
    if (items)
        for (const auto& item : items->items())
            if (item.pid > 0 && item.pid != own && !out.contains(item.pid)) out.insert(item.pid, item);
    return out;
}

} // namespace

TrayArea::TrayArea(Settings& settings, VpnTrayBridge& vpn, TaskbarStage& bar, MenuBarMenus& menus,
                   DownloadsShelf& downloads, const Handlers& handlers, const Services& services)
    : settings_(settings), vpn_(vpn), bar_(bar), menus_(menus), scheduler_(services.scheduler),
      workspace_(services.workspace), defaults_(services.defaults), statusItems_(services.statusItems),
      statusBar_(services.statusBar), shortcuts_(handlers.shortcuts), arrangement_(handlers.arrangement),
      vpnMenus_(handlers.vpnMenus), downloads_(downloads) {}

QList<platform::RunningApplication> TrayArea::trayApps() const {
    QSet<QString> extras;
    for (const QString& p : stringList(defaults_, "taskbarTrayExtraApps"))
        extras.insert(taskbar::resolvedPath(p));
    const qint64 own = QCoreApplication::applicationPid();
    // Programs that keep a status item are menu-bar applications whatever else they are.
    const QMap<qint64, platform::StatusItems::Item> statusItems = statusItemsByPid(statusItems_);
    QList<platform::RunningApplication> out;
    QSet<qint64> seen;
    for (const auto& a : workspace_.runningApplications()) {
        if (!a.terminated) seen.insert(a.pid);
        const QString path = taskbar::appPath(a);
        if (a.terminated || path.isEmpty()) continue;
        bool include =
            a.pid == own || extras.contains(taskbar::resolvedPath(path)) || statusItems.contains(a.pid);
        if (!include && a.activationPolicy == platform::ActivationPolicy::Accessory) {
            const bool system =
                path.startsWith("/System/") || path.startsWith("/usr/") || path.startsWith("/Library/Apple/");
            include = !system && (!a.iconName.isEmpty() || path.contains(".app/"));
        }
        if (include) out.append(a);
    }
    for (const auto& item : statusItems) {
        if (seen.contains(item.pid) || item.executablePath.isEmpty()) continue;
        platform::RunningApplication a;
        a.pid = item.pid;
        a.name = item.title;
        a.executablePath = item.executablePath;
        a.iconName = item.iconName;
        a.activationPolicy = platform::ActivationPolicy::Accessory;
        out.append(a);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.name.toLower(), b.name.toLower()) < 0;
    });
    return out;
}

void TrayArea::rebuild() {
    if (!bar_.isRunning()) return;
    const QColor shortcutTint =
        SystemTheme::isDark(&defaults_) ? QColor(Qt::white) : QColor::fromRgbF(0.09f, 0.48f, 0.98f);
    QList<TrayItem> items;
    appendShortcuts(items, shortcutTint);
    appendApps(items);
    appendVpn(items);
    appendToggles(items);
    place(items);
}

void TrayArea::appendShortcuts(QList<TrayItem>& items, const QColor& tint) const {
    TrayItem calculator = symbolItem("shortcut:calculator", "calculator", 14, trayTr("Calculator"), tint);
    // We ship no calculator symbol of our own: the drawn glyph stands in, tinted like the others.
    if (platform::SymbolImages::path(calculator.symbol).isNull()) {
        calculator.symbol.clear();
        calculator.image = TaskbarArt::calculatorGlyph(16);
    }
    items << symbolItem("shortcut:downloads", "arrow.down.circle.fill", 14, trayTr("Downloads"), tint)
          << symbolItem("shortcut:clipboard", "doc.on.clipboard", 13, trayTr("Clipboard history"), tint)
          << symbolItem("shortcut:screenshot", "camera.viewfinder", 13,
                        trayTr("Capture screen area to clipboard (Alt+Shift+S)"), tint)
          << symbolItem("shortcut:dictation", "mic.fill", 13, trayTr("Dictate text (Ctrl+Shift+~)"), tint)
          << symbolItem("shortcut:settings", "gearshape.fill", 13, trayTr("Settings"), tint)
          << symbolItem("shortcut:trash", "trash.fill", 13, trayTr("Trash"), tint) << calculator
          << symbolItem("chevron", "chevron.up", 11, trayTr("Show hidden icons"), tint, 20, 24);
}

void TrayArea::appendApps(QList<TrayItem>& items) {
    QSet<QString> hidden;
    for (const QString& p : stringList(defaults_, "taskbarHiddenTrayApps"))
        hidden.insert(taskbar::resolvedPath(p));
    const QList<platform::RunningApplication> apps = trayApps();
    trayAppsShown_ = trayAppsKeys(apps);
    for (const auto& app : apps) {
        const QString path = taskbar::trayAppPath(app);
        const QString resolved = taskbar::resolvedPath(path);
        if (hidden.contains(resolved)) continue;
        TrayItem t;
        t.key = "app:" + resolved;
        t.iconName = app.iconName;
        if (app.pid == QCoreApplication::applicationPid()) {
            t.image = Emblem::image(18, 0.28, 0.5, 0.06); // the program's own drawn icon
        } else if (auto item = menus_.statusItemOf(app.pid)) {
            if (!item->icon.isNull())
                t.image = item->icon;
            else if (!item->iconName.isEmpty())
                t.iconName = item->iconName;
        }
        t.tooltip = app.name;
        t.bundlePath = path;
        t.pid = app.pid;
        t.menu = hideIconMenu(path);
        items.append(t);
    }
}

void TrayArea::appendVpn(QList<TrayItem>& items) {
    if (!vpn_.shouldShow()) return;
    if (vpn_.hasState && vpn_.enabled && !vpn_.slots.isEmpty()) {
        for (const auto& slot : vpn_.slots) {
            TrayItem shield;
            shield.key = "nc:vpn:" + slot.clientId;
            shield.image = vpn_.shieldIcon(slot);
            shield.tooltip = vpn_.vpnTooltip(slot);
            shield.ncClientId = slot.clientId;
            shield.menu = std::make_shared<TrayMenu>(vpnMenus_.vpnMenu(slot));
            items.append(shield);
            TrayItem cloud;
            cloud.key = "nc:cloud:" + slot.clientId;
            cloud.image = vpn_.cloudIcon(slot);
            cloud.tooltip = vpn_.cloudTooltip(slot);
            cloud.ncClientId = slot.clientId;
            cloud.menu = std::make_shared<TrayMenu>(vpnMenus_.cloudMenu(slot));
            items.append(cloud);
        }
    } else if (!vpn_.clientRunning()) {
        TrayItem launch;
        launch.key = "nc:launch";
        launch.image = VpnTrayBridge::offlineIcon();
        launch.tooltip = trayTr("Ostrevan Connect is not running — click to start");
        items.append(launch);
    }
}

void TrayArea::appendToggles(QList<TrayItem>& items) const {
    const bool dark = SystemTheme::isDark(&defaults_);
    const QColor on = dark ? QColor::fromRgbF(0.2f, 0.85f, 0.36f) : VpnTrayBridge::onGreen();
    const QColor off = dark ? QColor::fromRgbF(0.38f, 0.76f, 1.0f) : QColor::fromRgbF(0.0f, 0.3f, 0.72f);
    using K = Settings::Key;
    auto toggle = [&](const char* key, const char* symbol, bool isOn, const QString& title) {
        items << symbolItem(key, symbol, 13, taskbar::toggleTooltip(title, isOn), isOn ? on : off);
    };
    toggle("toggle:isolated", "macwindow.on.rectangle", settings_.flag(K::isolatedAppsModeEnabled),
           trayTr("Isolated apps mode"));
    toggle("toggle:composer", "dock.rectangle", settings_.flag(K::composerPanelEnabled),
           trayTr("Composer panel"));
    toggle("toggle:autoswitch", "keyboard.badge.ellipsis", settings_.flag(K::autoSwitchLayoutEnabled),
           trayTr("Auto-switch layout (EN ↔ RU)"));
    toggle("toggle:sleepblocker", "laptopcomputer", settings_.flag(K::sleepBlockerEnabled),
           trayTr("Keep awake on lid close (Ctrl+Super+S)"));
}

void TrayArea::place(const QList<TrayItem>& items) {
    QStringList keys;
    for (const auto& t : items)
        keys << t.key;
    const QList<int> order =
        taskbar::trayPlacement(keys, taskbar::workingTrayOrder(stringList(defaults_, "trayIconOrder")));
    tray_.clear();
    for (int i : order)
        tray_.append(items[i]);
    if (auto* view = bar_.view()) view->setTray(tray_);
}

void TrayArea::refreshApps() {
    if (bar_.isRunning() && trayAppsKeys(trayApps()) != trayAppsShown_) rebuild();
}

void TrayArea::clear() {
    auto& s = scheduler_;
    if (pendingOwnTrayMenu_) s.cancel(*pendingOwnTrayMenu_);
    pendingOwnTrayMenu_.reset();
    vpnMenus_.cancel();
    ++generation_;
    tray_.clear();
    trayAppsShown_.clear();
}

} // namespace tovrika
