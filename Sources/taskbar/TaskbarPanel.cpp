#include "taskbar/TaskbarPanel.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/Processes.h"
#include "platform/Services.h"

namespace tovrika {
namespace {

constexpr const char* kDefaultsTool = "/usr/bin/defaults";
constexpr const char* kKillall = "/usr/bin/killall";
constexpr const char* kDock = "com.apple.dock";
constexpr const char* kClock = "com.apple.menuextra.clock";

void defaultsTool(const QStringList& arguments) {
    platform::service<platform::Processes>().run(kDefaultsTool, arguments);
}
void restartDock() {
    platform::service<platform::Processes>().run(kKillall, {"Dock"});
}

platform::Defaults& defaults() {
    return platform::service<platform::Defaults>();
}

} // namespace

TaskbarPanel& TaskbarPanel::shared() {
    return platform::processWide<TaskbarPanel>();
}

void TaskbarPanel::start() {
    running_ = true;
    ensureDockOutOfTheWay();
}

void TaskbarPanel::teardown(bool restoreDockAfter) {
    running_ = false;
    startButton_ = false;
    if (restoreDockAfter) {
        restoreDock();
        restoreMenuBarClock();
    }
}

bool TaskbarPanel::showAllApps() {
    return startButton_;
}

void TaskbarPanel::setSystemMenuBarClockHidden(bool hidden) {
    auto& d = defaults();
    if (hidden) {
        if (!d.object(clockWasAnalogKey).isValid()) {
            QVariant analog = d.value(kClock, "IsAnalog");
            d.set(clockWasAnalogKey, analog.typeId() == QMetaType::Bool ? analog.toBool() : false);
        }
        d.setValue(kClock, "IsAnalog", true);
    } else {
        QVariant remembered = d.object(clockWasAnalogKey);
        d.setValue(kClock, "IsAnalog", remembered.typeId() == QMetaType::Bool ? remembered.toBool() : false);
        d.remove(clockWasAnalogKey);
    }
    platform::service<platform::Processes>().startDetached(kKillall, {"ControlCenter"});
}

bool TaskbarPanel::menuBarClockHidden() {
    return defaults().object(clockWasAnalogKey).isValid();
}

void TaskbarPanel::restoreDock() {
    defaultsTool({"write", kDock, "autohide", "-bool", "false"});
    defaultsTool({"write", kDock, "orientation", "-string", "bottom"});
    defaultsTool({"delete", kDock, "autohide-delay"});
    restartDock();
    defaults().remove(dockAdjustedKey);
}

void TaskbarPanel::restoreMenuBarClock() {
    defaultsTool({"write", kClock, "IsAnalog", "-bool", "false"});
    defaultsTool({"write", kClock, "ShowDate", "-int", "1"});
    platform::service<platform::Processes>().run(kKillall, {"ControlCenter"});
}

void TaskbarPanel::lockDock() {
    defaultsTool({"write", kDock, "autohide", "-bool", "true"});
    defaultsTool({"write", kDock, "position-immutable", "-bool", "true"});
    defaultsTool({"write", kDock, "autohide-immutable", "-bool", "true"});
    restartDock();
}

void TaskbarPanel::unlockDock() {
    defaultsTool({"delete", kDock, "position-immutable"});
    defaultsTool({"delete", kDock, "autohide-immutable"});
    restartDock();
}

void TaskbarPanel::ensureDockOutOfTheWay() {
    const bool right = !Settings::shared().flag(Settings::Key::stageStripOnRightEnabled, false);
    defaultsTool({"write", kDock, "orientation", "-string", right ? "right" : "left"});
    defaultsTool({"write", kDock, "autohide", "-bool", "true"});
    defaultsTool({"write", kDock, "autohide-delay", "-float", "1000000"});
    restartDock();
    defaults().set(dockAdjustedKey, true);
}

bool TaskbarPanel::dockAdjusted() {
    return defaults().object(dockAdjustedKey).toBool();
}

bool TaskbarPanel::isTitleBarArea(QPointF) {
    return false;
}
bool TaskbarPanel::handleTitleBarDoubleClick(QPointF) {
    return false;
}

} // namespace tovrika
