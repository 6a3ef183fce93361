#include "taskbar/TaskbarPanel.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/LauncherBadges.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Provider.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "taskbar/ShowDesktop.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/VpnTrayBridge.h"
#include "ui/Emblem.h"
#include "windows/WindowActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QSet>
#include <QStandardPaths>

namespace tovrika {
namespace {

platform::Defaults& defaults() {
    return platform::service<platform::Defaults>();
}
platform::Scheduler& scheduler() {
    return platform::service<platform::Scheduler>();
}
platform::Workspace& workspace() {
    return platform::service<platform::Workspace>();
}
QStringList stringList(const char* key) {
    QStringList out;
    for (const QVariant& v : defaults().object(key).toList())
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

TaskbarPanel::ViewFactory& factory() {
    static TaskbarPanel::ViewFactory f;
    return f;
}
TaskbarPanel::PopupFactory& popupFactory() {
    static TaskbarPanel::PopupFactory f;
    return f;
}

TaskbarPanel::StartMenuFactory& startMenuFactory() {
    static TaskbarPanel::StartMenuFactory f;
    return f;
}

} // namespace

void TaskbarPanel::setViewFactory(ViewFactory f) {
    factory() = std::move(f);
}

void TaskbarPanel::setPopupFactory(PopupFactory f) {
    popupFactory() = std::move(f);
}

std::unique_ptr<TaskbarPopupView> TaskbarPanel::makePopup(PopupKind kind) {
    if (!popupFactory()) return nullptr;
    return popupFactory()(*this, kind);
}

void TaskbarPanel::setStartMenuFactory(StartMenuFactory f) {
    startMenuFactory() = std::move(f);
}

static std::function<QImage()>& startIconProvider() {
    static std::function<QImage()> f;
    return f;
}

void TaskbarPanel::setStartIconProvider(std::function<QImage()> provider) {
    startIconProvider() = std::move(provider);
}

void TaskbarPanel::refreshStartButtonIcon() {
    if (view_ && startIconProvider()) view_->setStartButtonImage(startIconProvider()());
}

TaskbarPanel& TaskbarPanel::shared() {
    return platform::processWide<TaskbarPanel>();
}

TaskbarPanel::~TaskbarPanel() {
    // The world may already be gone; only undo what can still be reached.
    if (running_ && platform::services().find<platform::Scheduler>() &&
        platform::services().find<platform::Workspace>() && platform::services().find<platform::Processes>())
        teardown(false);
    // Windows cannot be closed once the application object is gone: leave them to the exit.
    if (startMenu_ && !QCoreApplication::instance()) (void)startMenu_.release();
}

int TaskbarPanel::barHeight() {
    return taskbar::clampBarHeight(Settings::shared().taskbarHeight());
}

QRectF TaskbarPanel::barFrame() const {
    const int h = barHeight();
    if (auto* screens = platform::services().find<platform::Screens>())
        if (auto primary = screens->primary())
            return {primary->frame.x(), primary->frame.y(), primary->frame.width(), double(h)};
    return {0, 0, 1440, double(h)};
}

// ---------------------------------------------------------------- life cycle

void TaskbarPanel::start() {
    if (running_) return;
    setSystemMenuBarClockHidden(true);
    ensureDockOutOfTheWay();
    build();
    registerObservers();
    rebuildIcons();
    rebuildTray();
    clock_.start();
    guard_.start();
    badges_.start();
    hover_.start();
    platform::callProvider(&WindowActions::startCacheWarmer);
    settingsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        Settings::changedNotification, [this](const QVariantMap&) {
            rebuildTray();
            guard_.windowsMayHaveChanged(); // auto-hide may have changed
        });
    VpnTrayBridge::shared().start();
    ncObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        VpnTrayBridge::changed, [this](const QVariantMap&) { rebuildTray(); });
    VpnTrayBridge::shared().postQuery();
    appearanceObserver_ = SystemTheme::observe([this] {
        rebuildIcons();
        rebuildTray();
    });
    if (auto* items = platform::services().find<platform::StatusItems>())
        statusItemsObserver_ = items->addObserver([this] {
            pruneMirroredMenus();
            rebuildTray();
        });
}

void TaskbarPanel::build() {
    running_ = true;
    if (factory()) {
        view_ = factory()(*this);
        if (view_) view_->build(barFrame(), barHeight());
    }
    refreshStartButtonIcon();
}

void TaskbarPanel::registerObservers() {
    workspaceObservers_.append(workspace().addObserver(
        [this](platform::Workspace::Event e, const platform::RunningApplication& app) {
            onWorkspaceEvent(e, app);
        }));
    if (auto* screens = platform::services().find<platform::Screens>())
        screenObservers_.append(screens->addObserver([this] {
            ensureDockOutOfTheWay();
            if (!running_) return;
            if (view_) {
                view_->setFrame(barFrame());
                if (!guard_.panelHiddenForFullscreen()) view_->setShown(true);
            }
            guard_.windowsMayHaveChanged();
        }));
}

void TaskbarPanel::onWorkspaceEvent(platform::Workspace::Event e, const platform::RunningApplication& app) {
    using E = platform::Workspace::Event;
    if (e == E::terminated) mirroredMenus_.remove(app.pid); // its pid may come back as another program
    if (e == E::launched || e == E::terminated || e == E::activated || e == E::hidden || e == E::unhidden)
        refreshRow();
    if (e == E::launched || e == E::terminated) refreshTrayApps();
    if (e != E::willSleep) guard_.windowsMayHaveChanged();
}

void TaskbarPanel::teardown(bool restoreDockAfter) {
    if (startMenu_) startMenu_->destroyStartMenu();
    startMenu_.reset();
    auto& s = scheduler();
    clock_.stop();
    badges_.stop();
    guard_.stop();
    hover_.stop();
    platform::callProvider(&WindowActions::dismissPreviews, false, false);
    platform::callProvider(&WindowActions::stopCacheWarmer);
    for (auto token : workspaceObservers_)
        workspace().removeObserver(token);
    workspaceObservers_.clear();
    if (auto* screens = platform::services().find<platform::Screens>())
        for (auto token : screenObservers_)
            screens->removeObserver(token);
    screenObservers_.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto* token : {&settingsObserver_, &ncObserver_}) {
        if (*token) center.removeObserver(**token);
        token->reset();
    }
    // Each start adds one appearance observer; the matching teardown takes it away again.
    if (appearanceObserver_) SystemTheme::removeObserver(*appearanceObserver_);
    appearanceObserver_.reset();
    if (auto* items = platform::services().find<platform::StatusItems>(); items && statusItemsObserver_)
        items->removeObserver(*statusItemsObserver_);
    statusItemsObserver_.reset();
    for (auto* pending : {&pendingOwnTrayMenu_, &ncClickWork_}) {
        if (*pending) s.cancel(**pending);
        pending->reset();
    }
    ++trayGeneration_;
    mirroredMenus_.clear();
    downloads_.close();
    if (view_) view_->close();
    view_.reset();
    running_ = false;
    row_.clear();
    tray_.clear();
    trayAppsShown_.clear();
    knownOrder_.clear();
    if (restoreDockAfter) {
        restoreDock();
        // Back to the style the clock had before the bar hid it, not a fixed one.
        setSystemMenuBarClockHidden(false);
    }
}

TaskbarPanel::Registrations TaskbarPanel::registrations() const {
    Registrations r;
    r.timers = int(clock_.timerArmed()) + int(badges_.timerArmed()) + int(guard_.timerArmed());
    r.workspaceObservers = int(workspaceObservers_.size());
    r.screenObservers = int(screenObservers_.size());
    r.pointerMonitors = hover_.monitors();
    r.settingsObservers = int(settingsObserver_.has_value());
    r.trayObservers = int(ncObserver_.has_value());
    r.appearanceObservers = int(appearanceObserver_.has_value());
    r.statusItemObservers = int(statusItemsObserver_.has_value());
    r.badgeObservers = int(badges_.observing());
    return r;
}

bool TaskbarPanel::showAllApps() {
    if (!hasStartButton()) return false;
    if (!startMenu_ && startMenuFactory()) startMenu_ = startMenuFactory()(*this);
    if (startMenu_) startMenu_->showAllApps();
    return true;
}

void TaskbarPanel::setStartButtonPressed(bool pressed) {
    if (view_) view_->setStartButtonPressed(pressed);
}

std::optional<QRectF> TaskbarPanel::startButtonScreenRect() const {
    if (!running_ || !view_) return std::nullopt;
    return view_->startButtonRect();
}

// ---------------------------------------------------------------- application buttons

QList<platform::RunningApplication> TaskbarPanel::runningRegularApps() {
    QList<platform::RunningApplication> regular;
    for (const auto& a : workspace().runningApplications())
        if (a.activationPolicy == platform::ActivationPolicy::Regular && !a.terminated) regular.append(a);
    return taskbar::orderByKnown(regular, knownOrder_);
}

void TaskbarPanel::rebuildIcons() {
    if (!running_) return;
    row_ = taskbar::buildRow(runningRegularApps(), stringList("taskbarPinnedApps"));
    if (view_) view_->setRow(row_);
    badges_.rowRebuilt();
}

void TaskbarPanel::refreshRow() {
    if (!running_) return;
    QList<RowEntry> row = taskbar::buildRow(runningRegularApps(), stringList("taskbarPinnedApps"));
    // The same buttons in the same places: only those whose state changed are touched.
    auto sameShape = [&] {
        if (row.size() != row_.size()) return false;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const AppButton &a = row[i].button, &b = row_[i].button;
            if (row[i].separator != row_[i].separator || a.bundlePath != b.bundlePath ||
                a.isPinnedSection != b.isPinnedSection || a.iconName != b.iconName || a.name != b.name)
                return false;
        }
        return true;
    };
    if (!sameShape()) {
        rebuildIcons();
        return;
    }
    for (qsizetype i = 0; i < row.size(); ++i)
        if (row[i] != row_[i]) {
            row_[i] = row[i];
            if (view_) view_->updateButton(int(i), row_[i].button);
        }
}

void TaskbarPanel::iconClicked(int index, bool shiftHeld) {
    if (index < 0 || index >= row_.size() || row_[index].separator) return;
    platform::callProvider(&WindowActions::dismissPreviews, false, false);
    const AppButton b = row_[index].button;
    auto& ws = workspace();
    if (shiftHeld && !b.bundlePath.isEmpty()) {
        if (auto pid = ws.openApplication(b.bundlePath, {})) ws.activate(*pid);
        return;
    }
    if (b.pid) {
        std::optional<platform::RunningApplication> app;
        for (const auto& a : ws.runningApplications())
            if (a.pid == *b.pid && !a.terminated) app = a;
        if (app) {
            if (app->active && appHasStandardWindow(app->pid))
                ws.hide(app->pid);
            else
                activateBringingWindow(app->pid);
            return;
        }
    }
    if (!b.bundlePath.isEmpty()) ws.openApplication(b.bundlePath, {});
}

// ---------------------------------------------------------------- tray

QList<platform::RunningApplication> TaskbarPanel::trayApps() const {
    QSet<QString> extras;
    for (const QString& p : stringList("taskbarTrayExtraApps"))
        extras.insert(taskbar::resolvedPath(p));
    const qint64 own = QCoreApplication::applicationPid();
    // Programs that keep a status item are menu-bar applications whatever else they are.
    QMap<qint64, platform::StatusItems::Item> statusItems;
    if (auto* items = platform::services().find<platform::StatusItems>())
        for (const auto& item : items->items())
            if (item.pid > 0 && item.pid != own && !statusItems.contains(item.pid))
                statusItems.insert(item.pid, item);
    QList<platform::RunningApplication> out;
    QSet<qint64> seen;
    for (const auto& a : workspace().runningApplications()) {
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
    for (const auto& item : std::as_const(statusItems)) {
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

void TaskbarPanel::rebuildTray() {
    if (!running_) return;
    const bool dark = SystemTheme::isDark();
    const QColor shortcutTint = dark ? QColor(Qt::white) : QColor::fromRgbF(0.09f, 0.48f, 0.98f);
    const QColor toggleOn = dark ? QColor::fromRgbF(0.2f, 0.85f, 0.36f) : VpnTrayBridge::onGreen();
    const QColor toggleOff =
        dark ? QColor::fromRgbF(0.38f, 0.76f, 1.0f) : QColor::fromRgbF(0.0f, 0.3f, 0.72f);
    QList<TrayItem> items;
    auto symbolItem = [&](const char* key, const char* symbol, double size, const QString& tooltip,
                          const QColor& tint, int w = 22, int h = 22) {
        TrayItem t;
        t.key = key;
        t.symbol = symbol;
        t.symbolPointSize = size;
        t.tint = tint;
        t.tooltip = tooltip;
        t.width = w;
        t.height = h;
        items.append(t);
    };
    symbolItem("shortcut:downloads", "arrow.down.circle.fill", 14, trayTr("Downloads"), shortcutTint);
    symbolItem("shortcut:clipboard", "doc.on.clipboard", 13, trayTr("Clipboard history"), shortcutTint);
    symbolItem("shortcut:screenshot", "camera.viewfinder", 13,
               trayTr("Capture screen area to clipboard (Alt+Shift+S)"), shortcutTint);
    symbolItem("shortcut:dictation", "mic.fill", 13, trayTr("Dictate text (Ctrl+Shift+~)"), shortcutTint);
    symbolItem("shortcut:settings", "gearshape.fill", 13, trayTr("Settings"), shortcutTint);
    symbolItem("shortcut:trash", "trash.fill", 13, trayTr("Trash"), shortcutTint);
    symbolItem("shortcut:calculator", "calculator", 14, trayTr("Calculator"), shortcutTint);
    symbolItem("chevron", "chevron.up", 11, trayTr("Show hidden icons"), shortcutTint, 20, 24);

    QSet<QString> hidden;
    for (const QString& p : stringList("taskbarHiddenTrayApps"))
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
        } else if (auto item = statusItemOf(app.pid)) {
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

    auto& vpn = VpnTrayBridge::shared();
    if (vpn.shouldShow()) {
        if (vpn.hasState && vpn.enabled && !vpn.slots.isEmpty()) {
            for (const auto& slot : vpn.slots) {
                TrayItem shield;
                shield.key = "nc:vpn:" + slot.clientId;
                shield.image = vpn.shieldIcon(slot);
                shield.tooltip = vpn.vpnTooltip(slot);
                shield.ncClientId = slot.clientId;
                shield.menu = std::make_shared<TrayMenu>(ncVpnMenu(slot));
                items.append(shield);
                TrayItem cloud;
                cloud.key = "nc:cloud:" + slot.clientId;
                cloud.image = vpn.cloudIcon(slot);
                cloud.tooltip = vpn.cloudTooltip(slot);
                cloud.ncClientId = slot.clientId;
                cloud.menu = std::make_shared<TrayMenu>(ncCloudMenu(slot));
                items.append(cloud);
            }
        } else if (!vpn.clientRunning()) {
            TrayItem launch;
            launch.key = "nc:launch";
            launch.image = VpnTrayBridge::offlineIcon();
            launch.tooltip = trayTr("Ostrevan Connect is not running — click to start");
            items.append(launch);
        }
    }

    const auto& settings = Settings::shared();
    using K = Settings::Key;
    auto toggle = [&](const char* key, const char* symbol, bool on, const QString& title) {
        symbolItem(key, symbol, 13, taskbar::toggleTooltip(title, on), on ? toggleOn : toggleOff);
    };
    toggle("toggle:isolated", "macwindow.on.rectangle", settings.flag(K::isolatedAppsModeEnabled, false),
           trayTr("Isolated apps mode"));
    toggle("toggle:composer", "dock.rectangle", settings.flag(K::composerPanelEnabled, true),
           trayTr("Composer panel"));
    toggle("toggle:autoswitch", "keyboard.badge.ellipsis", settings.flag(K::autoSwitchLayoutEnabled, true),
           trayTr("Auto-switch layout (EN ↔ RU)"));
    toggle("toggle:sleepblocker", "laptopcomputer", settings.flag(K::sleepBlockerEnabled, false),
           trayTr("Keep awake on lid close (Ctrl+Super+S)"));

    QStringList keys;
    for (const auto& t : items)
        keys << t.key;
    const QList<int> order =
        taskbar::trayPlacement(keys, taskbar::workingTrayOrder(stringList("trayIconOrder")));
    tray_.clear();
    for (int i : order)
        tray_.append(items[i]);
    if (view_) view_->setTray(tray_);
}

void TaskbarPanel::refreshTrayApps() {
    if (running_ && trayAppsKeys(trayApps()) != trayAppsShown_) rebuildTray();
}

std::optional<QRectF> TaskbarPanel::trayButtonScreenRect(const QString& trayKey) const {
    if (!running_ || !view_) return std::nullopt;
    return view_->trayButtonRect(trayKey);
}

// ---------------------------------------------------------------- show desktop

void TaskbarPanel::showDesktopExpose() {
    ShowDesktop::toggle();
}
void TaskbarPanel::showDesktopSlide() {
    ShowDesktop::slide();
}

// ---------------------------------------------------------------- insistent frames

void TaskbarPanel::applyFrameInsistently(const QRectF& frame, quint32 window, int attempts) {
    ++frameOpGeneration_;
    const int generation = ++zoomGeneration_;
    auto& ax = platform::service<platform::Accessibility>();
    std::optional<qint64> pid;
    if (auto w = ax.window(window)) {
        pid = w->pid;
        zoomInFlightPID_ = w->pid;
    }
    const QRectF topLeft = platform::service<platform::Screens>().coordinateSpace().globalToTopLeft(frame);
    ax.setPosition(window, topLeft.topLeft()); // gently: position, then size
    ax.setSize(window, topLeft.size());
    scheduler().after(0.4, [this, frame, window, attempts, generation, pid] {
        checkFrame(frame, window, attempts, generation, pid);
    });
}

void TaskbarPanel::checkFrame(QRectF frame, quint32 window, int attemptsLeft, int generation,
                              std::optional<qint64> pid) {
    if (zoomGeneration_ != generation) return; // a newer request owns the window now
    auto& ax = platform::service<platform::Accessibility>();
    const auto space = platform::service<platform::Screens>().coordinateSpace();
    QRectF actual;
    if (auto w = ax.window(window)) actual = space.topLeftToGlobal(w->frame);
    auto text = [](const QRectF& r) { return taskbar::rectText(r); };
    auto release = [&] {
        if (!pid || zoomInFlightPID_ != pid) return;
        zoomInFlightPID_.reset();
        guard_.windowsMayHaveChanged(); // the guard left the application alone meanwhile
    };
    if (taskbar::framesRoughlyEqual(actual, frame)) {
        zlog("zoom converged: " + text(actual));
        release();
        return;
    }
    zlog(QStringLiteral("zoom verify(%1): actual=%2 target=%3")
             .arg(attemptsLeft)
             .arg(text(actual), text(frame)));
    if (attemptsLeft < 1) {
        release();
        return;
    }
    const QRectF topLeft = space.globalToTopLeft(frame);
    ax.setSize(window, topLeft.size()); // size, position, size
    ax.setPosition(window, topLeft.topLeft());
    ax.setSize(window, topLeft.size());
    scheduler().after(0.4, [this, frame, window, attemptsLeft, generation, pid] {
        checkFrame(frame, window, attemptsLeft - 1, generation, pid);
    });
}

// ---------------------------------------------------------------- debug log

QString TaskbarPanel::debugLogPath() {
    return platform::Paths::caches() + QStringLiteral("/tovrika-zoom.log");
}

void TaskbarPanel::zlog(const QString& message) {
    // Per user and private: never a fixed name in a shared folder another account could plant.
    const QString folder = platform::Paths::caches();
    if (!QDir().mkpath(folder)) return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(debugLogPath());
    const bool existed = file.exists();
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
    if (!existed) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDateTime now = platform::services().find<platform::Scheduler>() ? scheduler().currentDateTime()
                                                                           : QDateTime::currentDateTime();
    const QString stamp =
        now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    file.write((stamp + ' ' + message + '\n').toUtf8());
}

} // namespace tovrika
