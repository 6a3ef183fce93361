#pragma once
// The bar: its life cycle (start, build, teardown) and its parts (clock, window guard, badges),
// the rows of application buttons and tray items, hover and tooltips, insistent window frames and
// the debug log. The window itself is a TaskbarView made by the installed factory;
// without one the bar keeps its models only.
#include "platform/Accessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/StatusItems.h"
#include "platform/Workspace.h"
#include "taskbar/AppButtonMenu.h"
#include "taskbar/BarHover.h"
#include "taskbar/DownloadsShelf.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarBadges.h"
#include "taskbar/TaskbarClock.h"
#include "taskbar/TaskbarPopups.h"
#include "taskbar/TaskbarStartMenu.h"
#include "taskbar/TaskbarView.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/WindowGuard.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

namespace taskbar {
struct DragSlot;
}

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
    TaskbarView* view() const { return view_.get(); }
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

    // Application buttons: their menu and its commands, pinning, the end of a drag.
    QList<AppMenuItem> makeContextMenu(const QString& path,
                                       const std::optional<platform::RunningApplication>& app) const;
    // The menu of a button, with its process looked up again (gone: the menu of the path alone).
    QList<AppMenuItem> contextMenuFor(const QString& path, std::optional<qint64> pid) const;
    void performMenuAction(const QString& action, const QVariant& representedObject);
    void focusWindowFromMenu(const QVariant& windowRef);
    void newWindowFromMenu(const QVariant& pid);
    void revealInFinder(const QVariant& path);
    void hideAppFromMenu(const QVariant& pid);
    void quitApp(const QVariant& pid);
    void pinApp(const QVariant& path);
    void unpinApp(const QVariant& path);
    // A bundle dropped on the bar: true when accepted (also when it is pinned already).
    bool pinAppByPath(const QString& path);
    void finishIconDrag(const QList<taskbar::DragSlot>& stack, int dragged, double lastDragCenterX);
    void activateBringingWindow(qint64 pid);
    static bool appHasStandardWindow(qint64 pid);
    static QList<platform::WindowElement> standardWindows(qint64 pid);

    // Drawn icons and colours, made once.
    static const NamedColor& startAzure();
    static const NamedColor& startFolderTeal();
    static QImage calculatorGlyph(double side);
    static const QImage& brandStartIcon();
    static const QImage& startIcon();
    static const QImage& brandTrayIcon();

    // The parts the bar starts and stops.
    TaskbarClock& clock() { return clock_; }
    WindowGuard& guard() { return guard_; }
    TaskbarBadges& badges() { return badges_; }
    BarHover& hover() { return hover_; }
    DownloadsShelf& downloads() { return downloads_; }

    // Insistent frames: `frame` in global coordinates.
    void applyFrameInsistently(const QRectF& frame, quint32 window, int attempts);
    std::optional<qint64> zoomInFlightPID() const { return zoomInFlightPID_; }
    int frameOpGeneration() const { return frameOpGeneration_; }
    // A lift or a maximize takes the window over: earlier delayed steps stop.
    int nextFrameOpGeneration() { return ++frameOpGeneration_; }

    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) const;

    // Tray items and actions. A click arrives with the item's index in tray() and the click count.
    void trayItemClicked(int trayIndex, int clickCount = 1);
    // A right click: the item's own menu, at once.
    void trayItemContextMenu(int trayIndex);
    void trayIconClicked(int trayIndex, int clickCount);
    void openTrayApp(const QVariant& pid);
    void trayClipboard(int trayIndex);
    void trayScreenshot();
    void trayDictation();
    void openSystemSettings();
    void openTrashFolder();
    void openCalculatorWindow();
    void toggleIsolatedTray();
    void toggleComposerTray();
    void toggleAutoSwitchTray();
    void toggleSleepBlockerTray();
    bool ownTrayMenuPending() const { return pendingOwnTrayMenu_.has_value(); }

    // Arrangement and hidden icons.
    void handleTrayDrag(int trayIndex, const QPointF& global);
    void finishTrayDrag(int trayIndex, const QPointF& mouseGlobal);
    void hideTrayIcon(const QVariant& bundlePath);
    void restoreTrayIcon(const QVariant& bundlePath);
    void addTrayExtra(const QVariant& path);
    void removeTrayExtra(const QVariant& path);
    bool showHiddenTray(int chevronIndex);

    // Menu-bar application menus: the first status item of another program, its menu recorded
    // at a press and shown again at the tray as a mirror.
    struct MirroredMenu {
        QString itemId; // the status item it was read from
        QStringList titles;
    };
    bool pressStatusItem(qint64 pid);
    void captureMenuTitles(qint64 pid, const QString& itemId);
    bool showMirroredMenu(qint64 pid, int trayIndex);
    void mirroredMenuPicked(const QVariant& entry);
    const QMap<qint64, MirroredMenu>& mirroredMenus() const { return mirroredMenus_; }

    // The VPN client's menus and clicks.
    TrayMenu ncVpnMenu(const VpnTrayBridge::Slot& slot);
    TrayMenu ncCloudMenu(const VpnTrayBridge::Slot& slot);
    void ncClicked(int trayIndex, const QString& target, bool menuFirst, int clickCount);
    static QString ncSlot(const QVariant& sender);
    bool ncClickPending() const { return ncClickWork_.has_value(); }
    QRectF barFrame() const;
    static int barHeight();

    // The shell's seams.
    QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const;
    std::optional<double> barTopEdge(const QRectF& screenFrame) const;
    // The screen the bar stands on (its full frame), if any.
    static std::optional<QRectF> barScreenFrame();

    // Popup windows (downloads, calendar) are made by this factory; tests install a recording one.
    using PopupFactory = std::function<std::unique_ptr<TaskbarPopupView>(TaskbarPanel&, PopupKind)>;
    static void setPopupFactory(PopupFactory factory);
    std::unique_ptr<TaskbarPopupView> makePopup(PopupKind kind);

    // What a start registered, for the symmetry checks.
    struct Registrations {
        int timers = 0;
        int workspaceObservers = 0;
        int screenObservers = 0;
        int pointerMonitors = 0;
        int settingsObservers = 0;
        int trayObservers = 0;
        int appearanceObservers = 0;
        int statusItemObservers = 0;
        int badgeObservers = 0;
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
    // Runs a program and answers its standard output when it exits with status 0 and the
    // output is UTF-8; nothing otherwise.
    static std::optional<QString> runProcess(const QString& path, const QStringList& arguments);

    // The debug log: one line "date message" in the user's cache folder.
    static void zlog(const QString& message);
    static QString debugLogPath();

    static constexpr const char* clockWasAnalogKey = "TovrikaMenuBarClockWasAnalog";
    static constexpr const char* dockAdjustedKey = "TovrikaDockAdjusted";
    // The user's own Dock settings from before the bar moved it, put back on restore.
    static constexpr const char* dockWasKey = "TovrikaDockWas";

private:
    void build();
    void registerObservers();
    void onWorkspaceEvent(platform::Workspace::Event event, const platform::RunningApplication& app);
    // The row after an application event: only buttons whose state changed are touched, unless the
    // row's shape changed.
    void refreshRow();
    // Rebuilds the tray when the applications it shows are not the ones it was built from.
    void refreshTrayApps();
    void checkFrame(QRectF frame, quint32 window, int attemptsLeft, int generation,
                    std::optional<qint64> pid);
    bool maximizeOrRestore(QPointF at);
    std::optional<platform::StatusItems::Item> statusItemOf(qint64 pid) const;
    void pruneMirroredMenus();
    int trayIndexOf(const QString& key, std::optional<qint64> pid) const;
    std::shared_ptr<const TrayMenu> hideIconMenu(const QString& bundlePath);
    double doubleClickInterval() const;

    bool running_ = false;
    std::unique_ptr<TaskbarView> view_;
    std::unique_ptr<TaskbarStartMenu> startMenu_;
    QList<RowEntry> row_;
    QList<TrayItem> tray_;
    QStringList trayAppsShown_; // what the tray was last built from
    TaskbarClock clock_{*this};
    WindowGuard guard_{*this};
    TaskbarBadges badges_{*this};
    BarHover hover_{*this};
    DownloadsShelf downloads_{*this};
    QList<platform::ObserverToken> workspaceObservers_, screenObservers_;
    QList<qint64> knownOrder_;
    std::optional<platform::ObserverToken> ncObserver_, settingsObserver_, appearanceObserver_;
    int frameOpGeneration_ = 0;
    int zoomGeneration_ = 0;
    std::optional<qint64> zoomInFlightPID_;
    // Frames windows had before a title-bar maximize, oldest first, at most 8.
    QList<std::pair<quint32, QRectF>> restoreFrames_;
    QMap<qint64, MirroredMenu> mirroredMenus_;
    std::optional<platform::TimerId> pendingOwnTrayMenu_, ncClickWork_;
    std::optional<platform::ObserverToken> statusItemsObserver_;
    // Moves on at each teardown, so delayed tray steps of an earlier bar do nothing.
    int trayGeneration_ = 0;
};

} // namespace tovrika
