#pragma once
// The bar: it starts and stops its parts and routes the events of the world to them. The parts are
// made beforehand (TaskbarComponents), each with the siblings it uses; the panel hands none out.
// The window itself is a TaskbarView made by the view factory of the bar's parts; without one the
// bar keeps its models only.
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarParts.h"

#include <QList>
#include <QRectF>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarComponents;
namespace platform {
class Screens;
class StatusItems;
} // namespace platform

// The old names (TaskbarPanel::startIcon(), TaskbarPanel::zlog()) stay reachable through the bases.
class TaskbarPanel : public TaskbarArt, public TaskbarDebugLog {
public:
    using ViewFactory = TaskbarParts::ViewFactory;
    using PopupFactory = TaskbarParts::PopupFactory;
    using StartMenuFactory = TaskbarParts::StartMenuFactory;

    // `bar` outlives the panel.
    explicit TaskbarPanel(TaskbarComponents& bar);
    ~TaskbarPanel();
    TaskbarPanel(const TaskbarPanel&) = delete;
    TaskbarPanel& operator=(const TaskbarPanel&) = delete;

    void start();
    void teardown(bool restoreDockAfter);
    bool isRunning() const;
    TaskbarView* view() const;
    // Toggles the start menu at the start button. False without the button, which exists while
    // the bar is built.
    bool showAllApps();
    // Sets the start button's picture from the start-icon part (none: the bar's default).
    void refreshStartButtonIcon();
    // The start menu, once the start button has opened it; destroyed by the teardown.
    TaskbarStartMenu* startMenu() const;
    // The start button's pressed look while the menu is open, and where the button is.
    void setStartButtonPressed(bool pressed);
    std::optional<QRectF> startButtonScreenRect() const;
    std::unique_ptr<TaskbarPopupView> makePopup(PopupKind kind);
    QObject* statusMenu() const;
    // Null when the bar was made without show desktop.
    ShowDesktopControl* showDesktop() const;
    Settings& settings() const;
    const TaskbarPeers& peers() const;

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
    void registerObservers();
    void removeObservers();
    void onWorkspaceEvent(platform::Workspace::Event event, const platform::RunningApplication& app);

    TaskbarComponents& bar_;
    platform::Workspace& workspace_;
    platform::Screens* screens_;
    platform::StatusItems* statusItems_;
    QList<platform::ObserverToken> workspaceObservers_, screenObservers_;
    std::optional<platform::ObserverToken> ncObserver_, settingsObserver_, appearanceObserver_;
    std::optional<platform::ObserverToken> statusItemsObserver_;
    std::optional<platform::ObserverToken> statusMenusObserver_;
};

} // namespace tovrika
