#pragma once
// The bar: its life cycle (start, build, teardown), the rows of application buttons and tray
// items, the periodic drivers (clock, window guard, badge poll, hover), tooltips, insistent window
// frames and the debug log. The window itself is a TaskbarView made by the installed factory;
// without one the bar keeps its models only.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarStartMenu.h"
#include "taskbar/TaskbarView.h"

#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class TaskbarPanel {
public:
    using ViewFactory = std::function<std::unique_ptr<TaskbarView>(TaskbarPanel& panel)>;
    // The running program installs the widget bar; tests install a recording one or none.
    static void setViewFactory(ViewFactory factory);
    using StartMenuFactory = std::function<std::unique_ptr<TaskbarStartMenu>(TaskbarPanel& panel)>;
    static void setStartMenuFactory(StartMenuFactory factory);

    static TaskbarPanel& shared();
    ~TaskbarPanel();

    void start();
    void teardown(bool restoreDockAfter);
    bool isRunning() const { return running_; }
    // The start button exists while the bar is built.
    bool hasStartButton() const { return running_ && view_ != nullptr; }
    // Toggles the start menu at the start button. False without the button.
    bool showAllApps();
    // Sets the start button's picture from the installed provider (none: the bar's default).
    void refreshStartButtonIcon();
    static void setStartIconProvider(std::function<QImage()> provider);
    // The start menu, once the start button has opened it; destroyed by the teardown.
    TaskbarStartMenu* startMenu() const { return startMenu_.get(); }
    // The start button's pressed look while the menu is open, and where the button is.
    void setStartButtonPressed(bool pressed);
    std::optional<QRectF> startButtonScreenRect() const;

    // Rows.
    void rebuildIcons();
    void rebuildTray();
    const QList<RowEntry>& row() const { return row_; }
    const QList<TrayItem>& tray() const { return tray_; }
    QList<platform::RunningApplication> runningRegularApps();
    QList<platform::RunningApplication> trayApps() const;
    const QList<qint64>& knownOrder() const { return knownOrder_; }

    // Actions of the bar's views.
    void iconClicked(int rowIndex, bool shiftHeld);
    void trayClicked(const QString& key);
    void showDesktopExpose();
    void showDesktopSlide();

    // Badges.
    void updateBadges();
    QMap<QString, QString> fetchDockBadges();
    const QMap<QString, QString>& lastBadges() const { return lastBadges_; }
    // The badge each row entry shows (none for separators and unbadged buttons).
    std::optional<QString> badgeValue(int rowIndex) const;

    // Hover and tooltips.
    void mouseMoved(const QPointF& global);
    void updateTooltip(const QPointF& global);
    void dismissTooltip();
    std::optional<QString> tipText() const { return tipText_; }
    bool tooltipShown() const { return tipShown_; }

    // Clock and guard.
    void updateClock();
    QString clockText() const { return clockText_; }
    // One tick of the window guard: full-screen check and bar visibility.
    void guardTick();
    bool liftIntrudingWindows();
    void updatePanelVisibility(bool fullscreenActive);
    bool panelHiddenForFullscreen() const { return panelHiddenForFullscreen_; }

    // Insistent frames: `frame` in global coordinates.
    void applyFrameInsistently(const QRectF& frame, quint32 window, int attempts);
    std::optional<qint64> zoomInFlightPID() const { return zoomInFlightPID_; }
    int frameOpGeneration() const { return frameOpGeneration_; }

    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) const;
    QRectF barFrame() const;
    static int barHeight();

    // The shell's seams.
    QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const;
    std::optional<double> barTopEdge(const QRectF& screenFrame) const;

    // What a start registered, for the symmetry checks.
    struct Registrations {
        int timers = 0;
        int workspaceObservers = 0;
        int screenObservers = 0;
        int pointerMonitors = 0;
        int settingsObservers = 0;
        int trayObservers = 0;
        int appearanceObservers = 0;
    };
    Registrations registrations() const;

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

    // The debug log: one line "date message" in the user's cache folder.
    static void zlog(const QString& message);
    static QString debugLogPath();

    static constexpr const char* clockWasAnalogKey = "TovrikaMenuBarClockWasAnalog";
    static constexpr const char* dockAdjustedKey = "TovrikaDockAdjusted";

private:
    void build();
    void registerObservers();
    void startClock();
    void startWindowGuard();
    void startBadgePolling();
    void startHoverDriver();
    void showTooltip(const QString& text);
    void checkFrame(QRectF frame, quint32 window, int attemptsLeft, int generation,
                    std::optional<qint64> pid);
    void applyBadges(const QMap<QString, QString>& map);

    bool running_ = false;
    std::unique_ptr<TaskbarView> view_;
    std::unique_ptr<TaskbarStartMenu> startMenu_;
    QList<RowEntry> row_;
    QList<TrayItem> tray_;
    QList<std::optional<QString>> badgeValues_;
    std::optional<platform::TimerId> clockTimer_, badgeTimer_, windowGuardTimer_;
    QList<platform::ObserverToken> workspaceObservers_, screenObservers_;
    QList<qint64> knownOrder_;
    std::optional<platform::ObserverToken> ncObserver_, settingsObserver_, appearanceObserver_;
    QList<platform::ObserverToken> hoverMonitors_;
    std::optional<platform::TimerId> tipTimer_;
    std::optional<QString> tipText_;
    bool tipShown_ = false;
    int badgeDebugPolls_ = 0;
    QMap<QString, QString> lastBadges_;
    bool panelHiddenForFullscreen_ = false;
    int frameOpGeneration_ = 0;
    int zoomGeneration_ = 0;
    std::optional<qint64> zoomInFlightPID_;
    QString clockText_;
};

} // namespace tovrika
