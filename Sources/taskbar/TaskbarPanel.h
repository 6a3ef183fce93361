#pragma once
// The bar: it builds, starts and stops its parts and routes what passes between them. The row of
// application buttons, the tray, the menu-bar menus, the clock, the window guard, the badges, hover,
// the downloads shelf, insistent frames, the title-bar hooks and the Dock adjustments each do their
// own job. The window itself is a TaskbarView made by the view factory of its parts; without one the
// bar keeps its models only.
#include "platform/NotificationCenter.h"
#include "taskbar/AppRow.h"
#include "taskbar/BarHover.h"
#include "taskbar/DockAdjustments.h"
#include "taskbar/DownloadsShelf.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/MenuBarMenus.h"
#include "taskbar/TaskbarBadges.h"
#include "taskbar/TaskbarClock.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarParts.h"
#include "taskbar/TitleBarHooks.h"
#include "taskbar/TrayArea.h"
#include "taskbar/WindowGuard.h"

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class VpnTrayBridge;

// The old names (TaskbarPanel::startIcon(), TaskbarPanel::zlog()) stay reachable through the bases.
class TaskbarPanel : public TaskbarArt, public TaskbarDebugLog {
public:
    using ViewFactory = TaskbarParts::ViewFactory;
    using PopupFactory = TaskbarParts::PopupFactory;
    using StartMenuFactory = TaskbarParts::StartMenuFactory;

    TaskbarPanel(Settings& settings, VpnTrayBridge& vpn, TaskbarParts parts = {});
    ~TaskbarPanel();
    TaskbarPanel(const TaskbarPanel&) = delete;
    TaskbarPanel& operator=(const TaskbarPanel&) = delete;

    void start();
    void teardown(bool restoreDockAfter);
    bool isRunning() const { return running_; }
    TaskbarView* view() const { return view_.get(); }
    // Toggles the start menu at the start button. False without the button, which exists while
    // the bar is built.
    bool showAllApps();
    // Sets the start button's picture from the start-icon part (none: the bar's default).
    void refreshStartButtonIcon();
    // The start menu, once the start button has opened it; destroyed by the teardown.
    TaskbarStartMenu* startMenu() const { return startMenu_.get(); }
    // The start button's pressed look while the menu is open, and where the button is.
    void setStartButtonPressed(bool pressed);
    std::optional<QRectF> startButtonScreenRect() const;
    std::unique_ptr<TaskbarPopupView> makePopup(PopupKind kind);
    QObject* statusMenu() const;
    // Null when the bar was made without show desktop.
    ShowDesktopControl* showDesktop() const { return parts_.showDesktop.get(); }
    Settings& settings() const { return settings_; }
    const TaskbarPeers& peers() const { return parts_.peers; }

    // The parts.
    AppRow& appRow() { return appRow_; }
    TrayArea& trayArea() { return trayArea_; }
    MenuBarMenus& menuBarMenus() { return menuBarMenus_; }
    InsistentFrames& frames() { return frames_; }
    TitleBarHooks& titleBar() { return titleBar_; }
    DockAdjustments& dock() { return dock_; }
    TaskbarClock& clock() { return clock_; }
    WindowGuard& guard() { return guard_; }
    TaskbarBadges& badges() { return badges_; }
    BarHover& hover() { return hover_; }
    DownloadsShelf& downloads() { return downloads_; }

    // Geometry: the bar's strip on the first screen.
    QRectF barFrame() const;
    int height() const;
    QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const;
    std::optional<double> barTopEdge(const QRectF& screenFrame) const;
    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) const;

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

private:
    void build();
    void registerObservers();
    void removeObservers();
    void onWorkspaceEvent(platform::Workspace::Event event, const platform::RunningApplication& app);

    Settings& settings_;
    VpnTrayBridge& vpn_;
    TaskbarParts parts_;
    bool running_ = false;
    std::unique_ptr<TaskbarView> view_;
    std::unique_ptr<TaskbarStartMenu> startMenu_;
    DockAdjustments dock_{settings_};
    InsistentFrames frames_{*this};
    TitleBarHooks titleBar_{settings_, *this, frames_};
    MenuBarMenus menuBarMenus_{*this};
    AppRow appRow_{*this};
    TrayArea trayArea_{settings_, vpn_, *this, menuBarMenus_};
    TaskbarClock clock_{*this};
    WindowGuard guard_{*this};
    TaskbarBadges badges_{*this};
    BarHover hover_{*this};
    DownloadsShelf downloads_{*this};
    QList<platform::ObserverToken> workspaceObservers_, screenObservers_;
    std::optional<platform::ObserverToken> ncObserver_, settingsObserver_, appearanceObserver_;
    std::optional<platform::ObserverToken> statusItemsObserver_;
};

} // namespace tovrika
