#pragma once
// What the taskbar offers the other subsystems, one interface per caller's need: switching the
// bar (the settings window), the bar with the Dock and menu-bar clock adjustments (the delegate),
// the event tap's hooks (the hotkeys), the space the bar takes (window management) and where a
// tray item is (the calculator). `TaskbarProvider` implements them all.
// Rectangles and points are in Qt global coordinates (the virtual desktop's origin, y down).
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika {

class TaskbarSwitch {
public:
    virtual ~TaskbarSwitch() = default;
    virtual void startTaskbar() = 0;
    virtual void teardownTaskbar(bool restoreDockAfter) = 0;
    virtual void refreshStartButtonIcon() = 0;
};

class TaskbarControl : public TaskbarSwitch {
public:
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
    // Asks the VPN client for its state; the tray rebuilds when it answers.
    virtual void postVpnTrayQuery() = 0;
};

class TaskbarHotkeyActions {
public:
    static constexpr const char* providerName = "taskbar";
    virtual ~TaskbarHotkeyActions() = default;
    virtual void toggleShowDesktop() = 0;
    virtual bool isTitleBarArea(QPointF at) = 0;
    // True when the double click maximized or restored a window and was taken.
    virtual bool handleTitleBarDoubleClick(QPointF at) = 0;
};

class TaskbarPlacement {
public:
    virtual ~TaskbarPlacement() = default;
    // The part of a screen's visible frame that windows may use: without the bar's strip while
    // the bar is shown there and does not hide itself.
    virtual QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) = 0;
    // The y of the bar's top edge on the screen with that frame, or nothing while it is not shown there.
    virtual std::optional<double> barTopEdge(const QRectF& screenFrame) = 0;
};

class TrayButtonLocator {
public:
    virtual ~TrayButtonLocator() = default;
    // Where the visible tray item with this key is; nothing while the bar or the item is absent.
    virtual std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) = 0;
};

} // namespace tovrika
