#pragma once
// The taskbar's side of its seams: each interface of api/TaskbarControl.h and, while the start
// button lives on the bar, the StartMenuControl. It owns the bar and the VPN client's bridge.
#include "api/StartMenuControl.h"
#include "api/TaskbarControl.h"
#include "taskbar/TaskbarParts.h"

#include <memory>

namespace tovrika {

class Settings;
class TaskbarComponents;
class TaskbarPanel;
class VpnTrayBridge;
struct TaskbarServices;

class TaskbarProvider : public TaskbarControl,
                        public TaskbarHotkeyActions,
                        public TaskbarPlacement,
                        public TrayButtonLocator,
                        public StartMenuControl {
public:
    TaskbarProvider(Settings& settings, const TaskbarServices& services, TaskbarParts parts);
    ~TaskbarProvider() override;

    TaskbarPanel& panel() { return *panel_; }
    // The bar's parts, for the tests that watch one at work.
    TaskbarComponents& components() { return *bar_; }

    void startTaskbar() override;
    void teardownTaskbar(bool restoreDockAfter) override;
    void refreshStartButtonIcon() override;
    bool dockAdjusted() override;
    bool menuBarClockHidden() override;
    void setSystemMenuBarClockHidden(bool hidden) override;
    void restoreDock() override;
    void restoreMenuBarClock() override;
    void lockDock() override;
    void unlockDock() override;
    void ensureDockOutOfTheWay() override;
    void toggleShowDesktop() override;
    void postVpnTrayQuery() override;
    bool isTitleBarArea(QPointF at) override;
    bool handleTitleBarDoubleClick(QPointF at) override;
    QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) override;
    std::optional<double> barTopEdge(const QRectF& screenFrame) override;
    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) override;

    bool showAllApps() override;

private:
    std::unique_ptr<VpnTrayBridge> vpn_;
    std::unique_ptr<TaskbarComponents> bar_;
    std::unique_ptr<TaskbarPanel> panel_;
};

} // namespace tovrika
