#include "taskbar/TaskbarPanel.h"
#include "api/WindowActions.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Processes.h"
#include "platform/Screens.h"
#include "platform/StatusItems.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/VpnTrayBridge.h"

namespace tovrika {
std::function<QObject*()> statusMenuOf(const Application& app) {
    return [&app]() -> QObject* {
        ApplicationDelegate* delegate = app.delegate();
        return delegate ? delegate->statusMenuObject() : nullptr;
    };
}

std::function<bool()> statusClickOf(const Application& app) {
    return [&app] {
        ApplicationDelegate* delegate = app.delegate();
        return delegate && delegate->takeStatusClick();
    };
}

TaskbarPanel::TaskbarPanel(TaskbarComponents& bar)
    : bar_(bar), workspace_(bar.services.workspace), screens_(bar.services.screens),
      statusItems_(bar.services.statusItems) {}

TaskbarPanel::~TaskbarPanel() {
    // The services the bar was made with outlive it.
    if (isRunning()) teardown(false);
}

bool TaskbarPanel::isRunning() const {
    return bar_.stage.isRunning();
}

TaskbarView* TaskbarPanel::view() const {
    return bar_.stage.view();
}

bool TaskbarPanel::showAllApps() {
    return bar_.stage.showAllApps();
}

void TaskbarPanel::refreshStartButtonIcon() {
    bar_.stage.refreshStartButtonIcon();
}

TaskbarStartMenu* TaskbarPanel::startMenu() const {
    return bar_.stage.startMenu();
}

void TaskbarPanel::setStartButtonPressed(bool pressed) {
    bar_.stage.setStartButtonPressed(pressed);
}

std::optional<QRectF> TaskbarPanel::startButtonScreenRect() const {
    return bar_.stage.startButtonScreenRect();
}

std::unique_ptr<TaskbarPopupView> TaskbarPanel::makePopup(PopupKind kind) {
    return bar_.stage.makePopup(kind);
}

QObject* TaskbarPanel::statusMenu() const {
    return bar_.stage.statusMenu();
}

ShowDesktopControl* TaskbarPanel::showDesktop() const {
    return bar_.stage.showDesktop();
}

Settings& TaskbarPanel::settings() const {
    return bar_.stage.settings();
}

const TaskbarPeers& TaskbarPanel::peers() const {
    return bar_.stage.peers();
}

int TaskbarPanel::height() const {
    return bar_.stage.height();
}

QRectF TaskbarPanel::barFrame() const {
    return bar_.stage.barFrame();
}

QRectF TaskbarPanel::usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const {
    return bar_.stage.usableFrame(screenFrame, visibleFrame);
}

std::optional<double> TaskbarPanel::barTopEdge(const QRectF& screenFrame) const {
    if (!settings().flag(Settings::Key::taskbarEnabled)) return std::nullopt;
    TaskbarView* view = this->view();
    if (!isRunning() || !view || !view->isShown() || bar_.guard.panelHiddenForFullscreen())
        return std::nullopt;
    const QRectF bar = view->frame();
    if (!bar.intersects(screenFrame)) return std::nullopt;
    return bar.y();
}

std::optional<QRectF> TaskbarPanel::trayButtonScreenRect(const QString& trayKey) const {
    return bar_.stage.trayButtonScreenRect(trayKey);
}

// ---------------------------------------------------------------- life cycle

void TaskbarPanel::start() {
    if (isRunning()) return;
    bar_.dock.setSystemMenuBarClockHidden(true);
    bar_.dock.ensureDockOutOfTheWay();
    const auto& makeView = bar_.stage.parts().view;
    bar_.stage.open(makeView ? [&] { return makeView(bar_); }
                             : std::function<std::unique_ptr<TaskbarView>()>());
    refreshStartButtonIcon();
    registerObservers();
    bar_.appRow.rebuild();
    bar_.trayArea.rebuild();
    bar_.clock.start();
    bar_.guard.start();
    bar_.badges.start();
    bar_.hover.start();
    if (auto* previews = peers().previews) previews->startCacheWarmer();
    settingsObserver_ = settings().observeChanges([this] {
        bar_.trayArea.rebuild();
        bar_.guard.windowsMayHaveChanged(); // auto-hide may have changed
    });
    bar_.vpn.start();
    ncObserver_ = bar_.services.notificationCenter.addObserver(
        VpnTrayBridge::changed, [this](const QVariantMap&) { bar_.trayArea.rebuild(); });
    bar_.vpn.postQuery();
    if (auto* notifications = bar_.services.notifications)
        appearanceObserver_ = SystemTheme::observe(*notifications, bar_.services.scheduler, [this] {
            bar_.appRow.rebuild();
            bar_.trayArea.rebuild();
        });
    if (auto* items = statusItems_) {
        statusItemsObserver_ = items->addObserver([this] {
            bar_.menuBarMenus.prune();
            bar_.trayArea.rebuild();
        });
        statusMenusObserver_ =
            items->addMenuObserver([this](const QString& id) { bar_.trayArea.statusMenuRead(id); });
    }
}

void TaskbarPanel::registerObservers() {
    workspaceObservers_.append(
        workspace_.addObserver([this](platform::Workspace::Event e, const platform::RunningApplication& app) {
            onWorkspaceEvent(e, app);
        }));
    if (auto* screens = screens_)
        screenObservers_.append(screens->addObserver([this] {
            bar_.dock.ensureDockOutOfTheWay();
            if (!isRunning()) return;
            if (auto* view = this->view()) {
                view->setFrame(barFrame());
                if (!bar_.guard.panelHiddenForFullscreen()) view->setShown(true);
            }
            bar_.guard.windowsMayHaveChanged();
        }));
}

void TaskbarPanel::onWorkspaceEvent(platform::Workspace::Event e, const platform::RunningApplication& app) {
    using E = platform::Workspace::Event;
    if (e == E::terminated) bar_.menuBarMenus.forget(app.pid);
    if (e == E::launched || e == E::terminated || e == E::activated || e == E::hidden || e == E::unhidden)
        bar_.appRow.refresh();
    if (e == E::launched || e == E::terminated) bar_.trayArea.refreshApps();
    if (e != E::willSleep) bar_.guard.windowsMayHaveChanged();
}

void TaskbarPanel::removeObservers() {
    for (auto token : workspaceObservers_)
        workspace_.removeObserver(token);
    workspaceObservers_.clear();
    if (auto* screens = screens_)
        for (auto token : screenObservers_)
            screens->removeObserver(token);
    screenObservers_.clear();
    if (settingsObserver_) settings().removeChangeObserver(*settingsObserver_);
    settingsObserver_.reset();
    if (ncObserver_) bar_.services.notificationCenter.removeObserver(*ncObserver_);
    ncObserver_.reset();
    // Each start adds one appearance observer; the matching teardown takes it away again.
    if (appearanceObserver_) SystemTheme::removeObserver(bar_.services.notifications, *appearanceObserver_);
    appearanceObserver_.reset();
    if (auto* items = statusItems_; items && statusItemsObserver_)
        items->removeObserver(*statusItemsObserver_);
    statusItemsObserver_.reset();
    if (auto* items = statusItems_; items && statusMenusObserver_)
        items->removeMenuObserver(*statusMenusObserver_);
    statusMenusObserver_.reset();
}

void TaskbarPanel::teardown(bool restoreDockAfter) {
    bar_.stage.destroyStartMenu();
    bar_.clock.stop();
    bar_.badges.stop();
    bar_.guard.stop();
    bar_.titleBar.stop();
    bar_.hover.stop();
    if (auto* previews = peers().previews) {
        previews->dismissPreviews(false, false);
        previews->stopCacheWarmer();
    }
    removeObservers();
    bar_.trayArea.clear();
    bar_.menuBarMenus.stop();
    bar_.downloads.close();
    bar_.stage.close();
    bar_.appRow.clear();
    if (restoreDockAfter) {
        bar_.dock.restoreDock();
        // Back to the style the clock had before the bar hid it, not a fixed one.
        bar_.dock.setSystemMenuBarClockHidden(false);
    }
}

TaskbarPanel::Registrations TaskbarPanel::registrations() const {
    Registrations r;
    r.timers = int(bar_.clock.timerArmed()) + int(bar_.badges.timerArmed()) + int(bar_.guard.timerArmed());
    r.workspaceObservers = int(workspaceObservers_.size());
    r.screenObservers = int(screenObservers_.size());
    r.pointerMonitors = bar_.hover.monitors();
    r.settingsObservers = int(settingsObserver_.has_value());
    r.trayObservers = int(ncObserver_.has_value());
    r.appearanceObservers = int(appearanceObserver_.has_value());
    r.statusItemObservers = int(statusItemsObserver_.has_value());
    r.badgeObservers = int(bar_.badges.observing());
    return r;
}

} // namespace tovrika
