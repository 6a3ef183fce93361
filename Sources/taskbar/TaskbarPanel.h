#pragma once
// The taskbar's entry points that the shell, the switchboard and the event tap use. The bar itself
// is built by the taskbar's own work; until then start() only records that the bar runs.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika {

class TaskbarPanel {
public:
    static TaskbarPanel& shared();

    void start();
    void teardown(bool restoreDockAfter);
    bool isRunning() const { return running_; }
    // The start button exists while the bar is built.
    bool hasStartButton() const { return startButton_; }
    // Toggles the start menu at the start button. False without the button.
    bool showAllApps();
    void refreshStartButtonIcon() {}

    static void setSystemMenuBarClockHidden(bool hidden);
    // True while the clock is hidden by us and its earlier style is remembered.
    static bool menuBarClockHidden();
    static void restoreDock();
    static void restoreMenuBarClock();
    static void lockDock();
    static void unlockDock();
    static void ensureDockOutOfTheWay();
    // True from moving the Dock out of the bar's way until the Dock is restored.
    static bool dockAdjusted();
    static bool isTitleBarArea(QPointF at);
    static bool handleTitleBarDoubleClick(QPointF at);

    // The bar's window is not built yet, so it is shown on no screen: every screen keeps its whole
    // visible frame, and there is no top edge and no tray item to find.
    QRectF usableFrame(const QRectF&, const QRectF& visibleFrame) const { return visibleFrame; }
    std::optional<double> barTopEdge(const QRectF&) const { return std::nullopt; }
    std::optional<QRectF> trayButtonScreenRect(const QString&) const { return std::nullopt; }

    static constexpr const char* clockWasAnalogKey = "TovrikaMenuBarClockWasAnalog";
    static constexpr const char* dockAdjustedKey = "TovrikaDockAdjusted";

private:
    bool running_ = false;
    bool startButton_ = false;
};

} // namespace tovrika
