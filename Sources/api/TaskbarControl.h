#pragma once
// What the taskbar offers the other subsystems: the bar itself, the Dock and menu-bar clock
// adjustments (which need no running bar), the hooks of the event tap, and the bar's geometry.
// Rectangles are in the platform's screen coordinates (origin at the bottom left, y up).
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika {

class TaskbarControl {
public:
    static constexpr const char* providerName = "taskbar";
    virtual ~TaskbarControl() = default;

    virtual void startTaskbar() = 0;
    virtual void teardownTaskbar(bool restoreDockAfter) = 0;
    virtual void refreshStartButtonIcon() = 0;

    // True from moving the Dock out of the bar's way until the Dock is restored.
    virtual bool dockAdjusted() = 0;
    // True while the menu-bar clock is hidden by the suite.
    virtual bool menuBarClockHidden() = 0;
    virtual void setSystemMenuBarClockHidden(bool hidden) = 0;
    virtual void restoreDock() = 0;
    virtual void restoreMenuBarClock() = 0;
    virtual void lockDock() = 0;
    virtual void unlockDock() = 0;
    virtual void ensureDockOutOfTheWay() = 0;

    virtual void toggleShowDesktop() = 0;
    // Asks the VPN client for its state; the tray rebuilds when it answers.
    virtual void postVpnTrayQuery() = 0;
    virtual bool isTitleBarArea(QPointF at) = 0;
    // True when the double click maximized or restored a window and was taken.
    virtual bool handleTitleBarDoubleClick(QPointF at) = 0;

    // The part of a screen's visible frame that windows may use: without the bar's strip while
    // the bar is shown there and does not hide itself.
    virtual QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) = 0;
    // The y of the bar's top edge on the screen with that frame, or nothing while it is not shown there.
    virtual std::optional<double> barTopEdge(const QRectF& screenFrame) = 0;
    // Where the visible tray item with this key is; nothing while the bar or the item is absent.
    virtual std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) = 0;
};

} // namespace tovrika
