#include "taskbar/TaskbarPanel.h"
#include "api/WindowActions.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Processes.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusItems.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/VpnTrayBridge.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

platform::Workspace& workspace() {
    return platform::service<platform::Workspace>();
}

} // namespace

std::function<QObject*()> statusMenuOf(const Application& app) {
    return [&app]() -> QObject* {
        ApplicationDelegate* delegate = app.delegate();
        return delegate ? delegate->statusMenuObject() : nullptr;
    };
}

TaskbarPanel::TaskbarPanel(Settings& settings, VpnTrayBridge& vpn, TaskbarParts parts)
    : settings_(settings), vpn_(vpn), parts_(std::move(parts)) {}

TaskbarPanel::~TaskbarPanel() {
    // The world may already be gone; only undo what can still be reached.
    if (running_ && platform::services().find<platform::Scheduler>() &&
        platform::services().find<platform::Workspace>() && platform::services().find<platform::Processes>())
        teardown(false);
    // Windows cannot be closed once the application object is gone: leave them to the exit.
    if (startMenu_ && !QCoreApplication::instance()) (void)startMenu_.release();
}

std::unique_ptr<TaskbarPopupView> TaskbarPanel::makePopup(PopupKind kind) {
    return parts_.popup ? parts_.popup(*this, kind) : nullptr;
}

QObject* TaskbarPanel::statusMenu() const {
    return parts_.statusMenu ? parts_.statusMenu() : nullptr;
}

void TaskbarPanel::refreshStartButtonIcon() {
    if (view_ && parts_.startIcon) view_->setStartButtonImage(parts_.startIcon());
}

int TaskbarPanel::height() const {
    return taskbar::clampBarHeight(settings_.taskbarHeight());
}

QRectF TaskbarPanel::barFrame() const {
    const int h = height();
    if (auto* screens = platform::services().find<platform::Screens>())
        if (auto primary = screens->primary())
            return {primary->frame.x(), primary->frame.bottom() - h, primary->frame.width(), double(h)};
    return {0, 0, 1440, double(h)};
}

// ---------------------------------------------------------------- life cycle

void TaskbarPanel::start() {
    if (running_) return;
    dock_.setSystemMenuBarClockHidden(true);
    dock_.ensureDockOutOfTheWay();
    build();
    registerObservers();
    appRow_.rebuild();
    trayArea_.rebuild();
    clock_.start();
    guard_.start();
    badges_.start();
    hover_.start();
    if (auto* previews = parts_.peers.previews) previews->startCacheWarmer();
    settingsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        Settings::changedNotification, [this](const QVariantMap&) {
            trayArea_.rebuild();
            guard_.windowsMayHaveChanged(); // auto-hide may have changed
        });
    vpn_.start();
    ncObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        VpnTrayBridge::changed, [this](const QVariantMap&) { trayArea_.rebuild(); });
    vpn_.postQuery();
    appearanceObserver_ = SystemTheme::observe([this] {
        appRow_.rebuild();
        trayArea_.rebuild();
    });
    if (auto* items = platform::services().find<platform::StatusItems>())
        statusItemsObserver_ = items->addObserver([this] {
            menuBarMenus_.prune();
            trayArea_.rebuild();
        });
}

void TaskbarPanel::build() {
    running_ = true;
    if (parts_.view) {
        view_ = parts_.view(*this);
        if (view_) view_->build(barFrame(), height());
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
            dock_.ensureDockOutOfTheWay();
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
    if (e == E::terminated) menuBarMenus_.forget(app.pid);
    if (e == E::launched || e == E::terminated || e == E::activated || e == E::hidden || e == E::unhidden)
        appRow_.refresh();
    if (e == E::launched || e == E::terminated) trayArea_.refreshApps();
    if (e != E::willSleep) guard_.windowsMayHaveChanged();
}

void TaskbarPanel::removeObservers() {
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
}

void TaskbarPanel::teardown(bool restoreDockAfter) {
    if (startMenu_) startMenu_->destroyStartMenu();
    startMenu_.reset();
    clock_.stop();
    badges_.stop();
    guard_.stop();
    titleBar_.stop();
    hover_.stop();
    if (auto* previews = parts_.peers.previews) {
        previews->dismissPreviews(false, false);
        previews->stopCacheWarmer();
    }
    removeObservers();
    trayArea_.clear();
    menuBarMenus_.stop();
    downloads_.close();
    if (view_) view_->close();
    view_.reset();
    running_ = false;
    appRow_.clear();
    if (restoreDockAfter) {
        dock_.restoreDock();
        // Back to the style the clock had before the bar hid it, not a fixed one.
        dock_.setSystemMenuBarClockHidden(false);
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
    if (!running_ || !view_) return false;
    if (!startMenu_ && parts_.startMenu) startMenu_ = parts_.startMenu(*this);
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

std::optional<QRectF> TaskbarPanel::trayButtonScreenRect(const QString& trayKey) const {
    if (!running_ || !view_) return std::nullopt;
    return view_->trayButtonRect(trayKey);
}

} // namespace tovrika
