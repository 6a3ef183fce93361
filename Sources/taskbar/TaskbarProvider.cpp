#include "taskbar/TaskbarProvider.h"
#include "api/ShowDesktopControl.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

namespace tovrika {

TaskbarProvider::TaskbarProvider(Settings& settings, const TaskbarServices& services, TaskbarParts parts)
    : vpn_(std::make_unique<VpnTrayBridge>(settings, services.scheduler, services.workspace,
                                           services.notificationCenter, services.notifications)),
      bar_(std::make_unique<TaskbarComponents>(settings, *vpn_, services, std::move(parts))),
      panel_(std::make_unique<TaskbarPanel>(*bar_)) {}

TaskbarProvider::~TaskbarProvider() = default;

void TaskbarProvider::startTaskbar() {
    panel_->start();
}
void TaskbarProvider::teardownTaskbar(bool restoreDockAfter) {
    panel_->teardown(restoreDockAfter);
}
void TaskbarProvider::refreshStartButtonIcon() {
    panel_->refreshStartButtonIcon();
}
bool TaskbarProvider::dockAdjusted() {
    return bar_->dock.dockAdjusted();
}
bool TaskbarProvider::menuBarClockHidden() {
    return bar_->dock.menuBarClockHidden();
}
void TaskbarProvider::setSystemMenuBarClockHidden(bool hidden) {
    bar_->dock.setSystemMenuBarClockHidden(hidden);
}
void TaskbarProvider::restoreDock() {
    bar_->dock.restoreDock();
}
void TaskbarProvider::restoreMenuBarClock() {
    bar_->dock.restoreMenuBarClock();
}
void TaskbarProvider::lockDock() {
    bar_->dock.lockDock();
}
void TaskbarProvider::unlockDock() {
    bar_->dock.unlockDock();
}
void TaskbarProvider::ensureDockOutOfTheWay() {
    bar_->dock.ensureDockOutOfTheWay();
}
void TaskbarProvider::toggleShowDesktop() {
    if (auto* showDesktop = panel_->showDesktop()) showDesktop->toggle();
}
void TaskbarProvider::postVpnTrayQuery() {
    vpn_->postQuery();
}
bool TaskbarProvider::isTitleBarArea(QPointF at) {
    return bar_->titleBar.isTitleBarArea(at);
}
bool TaskbarProvider::handleTitleBarDoubleClick(QPointF at) {
    return bar_->titleBar.handleDoubleClick(at);
}

QRectF TaskbarProvider::usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) {
    return panel_->usableFrame(screenFrame, visibleFrame);
}
std::optional<double> TaskbarProvider::barTopEdge(const QRectF& screenFrame) {
    return panel_->barTopEdge(screenFrame);
}
std::optional<QRectF> TaskbarProvider::trayButtonScreenRect(const QString& trayKey) {
    return panel_->trayButtonScreenRect(trayKey);
}

bool TaskbarProvider::showAllApps() {
    return panel_->showAllApps();
}

} // namespace tovrika
