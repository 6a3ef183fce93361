#include "taskbar/TaskbarProvider.h"
#include "taskbar/ShowDesktop.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

namespace tovrika {

namespace {
TaskbarPanel& panel() {
    return TaskbarPanel::shared();
}
} // namespace

void TaskbarProvider::startTaskbar() {
    panel().start();
}
void TaskbarProvider::teardownTaskbar(bool restoreDockAfter) {
    panel().teardown(restoreDockAfter);
}
void TaskbarProvider::refreshStartButtonIcon() {
    panel().refreshStartButtonIcon();
}
bool TaskbarProvider::dockAdjusted() {
    return TaskbarPanel::dockAdjusted();
}
bool TaskbarProvider::menuBarClockHidden() {
    return TaskbarPanel::menuBarClockHidden();
}
void TaskbarProvider::setSystemMenuBarClockHidden(bool hidden) {
    TaskbarPanel::setSystemMenuBarClockHidden(hidden);
}
void TaskbarProvider::restoreDock() {
    TaskbarPanel::restoreDock();
}
void TaskbarProvider::restoreMenuBarClock() {
    TaskbarPanel::restoreMenuBarClock();
}
void TaskbarProvider::lockDock() {
    TaskbarPanel::lockDock();
}
void TaskbarProvider::unlockDock() {
    TaskbarPanel::unlockDock();
}
void TaskbarProvider::ensureDockOutOfTheWay() {
    TaskbarPanel::ensureDockOutOfTheWay();
}
void TaskbarProvider::toggleShowDesktop() {
    ShowDesktop::toggle();
}
void TaskbarProvider::postVpnTrayQuery() {
    VpnTrayBridge::shared().postQuery();
}
bool TaskbarProvider::isTitleBarArea(QPointF at) {
    return TaskbarPanel::isTitleBarArea(at);
}
bool TaskbarProvider::handleTitleBarDoubleClick(QPointF at) {
    return TaskbarPanel::handleTitleBarDoubleClick(at);
}

QRectF TaskbarProvider::usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) {
    return panel().usableFrame(screenFrame, visibleFrame);
}
std::optional<double> TaskbarProvider::barTopEdge(const QRectF& screenFrame) {
    return panel().barTopEdge(screenFrame);
}
std::optional<QRectF> TaskbarProvider::trayButtonScreenRect(const QString& trayKey) {
    return panel().trayButtonScreenRect(trayKey);
}

bool TaskbarProvider::showAllApps() {
    return panel().showAllApps();
}

} // namespace tovrika
