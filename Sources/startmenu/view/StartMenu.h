#pragma once
// The start menu window: the panel above the taskbar's start button with its rows, the cascading
// folder flyouts, the item and folder menus, and the actions of the search, run, web-app and power
// rows. The taskbar owns one while it runs; every opening builds it anew from the favourites store
// and the kept list of applications. The menu holds the shared scene (the panel and its rows) and
// its life cycle; each job is a component of its own.
#include "platform/Screens.h"
#include "startmenu/AppCatalog.h"
#include "startmenu/AppCatalogCache.h"
#include "startmenu/FavoritesStore.h"
#include "startmenu/FolderCommands.h"
#include "startmenu/StartMenuLayout.h"
#include "startmenu/view/StartMenuPeers.h"
#include "startmenu/view/StartMenuViews.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovrika::platform {
class Applications;
}

namespace tovrika::startmenu {

class StartMenuRowFactory;
class StartMenuPanelBuilder;
class StartMenuFlyouts;
class StartMenuFavorites;
class StartMenuCommands;
class StartMenuSessionActions;
class StartMenuContextMenus;
class StartMenuMonitors;
class StartMenuRowDrag;
struct FlyoutLevel;

// What the menu asks of the user and of the rest of the program; the defaults show dialogs and
// reach the real services, tests answer them.
struct StartMenuHooks {
    // "Run command:"; nothing when cancelled.
    std::function<std::optional<QString>()> askRunCommand;
    // The power confirmation: true when the user chose `button`.
    std::function<bool(const QString& question, const QString& button)> confirmPower;
    std::function<std::optional<QString>(const QString& initial)> promptFolderName;
    std::function<bool()> confirmDelete;
    std::function<void()> openAppLauncher;
    std::function<void()> createWebApp;
    // The process of the running file manager, when one runs.
    std::function<std::optional<qint64>()> fileManagerPid;
    std::function<AppSources()> appSources;
    // The user's terminal program, and the shell it starts.
    std::function<std::optional<QString>()> terminal;
    std::function<QString()> shell;
};

// The panel and its rows, as every component sees them.
struct StartMenuScene {
    std::unique_ptr<StartMenuWindow> panel;
    bool visible = false;
    QList<QPointer<StartRowButton>> rows;
    QList<QPointer<StartRowButton>> favoriteRows;
    QMap<QString, QString> baseTitles;
    QList<AppInfo> allApps;
};

class StartMenu : public QObject {
    Q_OBJECT
public:
    StartMenu(StartMenuPeers peers, StartMenuHooks hooks = defaultHooks());
    ~StartMenu() override;
    static StartMenuHooks defaultHooks();

    // The start button's toggle, closing without dropping the panel, dropping everything.
    void showAllApps();
    void destroyStartMenu();
    bool isVisible() const { return scene_.visible; }
    void closeStartMenu();
    void buildStartMenu();
    // Rebuilds the open menu in place (same bottom edge); nothing while it is closed.
    void refreshStartMenu();
    void resizeStartMenuToFit();

    // What a test or the x11 check looks at.
    StartMenuWindow* panel() const { return scene_.panel.get(); }
    QList<StartRowButton*> rows() const;
    QList<StartRowButton*> favoriteRows() const;
    const QMap<QString, QString>& baseTitles() const { return scene_.baseTitles; }
    const QList<AppInfo>& allApps() const { return scene_.allApps; }
    const std::vector<std::unique_ptr<FlyoutLevel>>& flyoutStack() const;
    // How long the pointer rests on a folder row before its flyout opens.
    static constexpr double flyoutHoverDelay = 0.3;
    // A widget's frame in global coordinates.
    QRectF globalFrame(const QWidget* w) const;

    // The parts and what they share.
    StartMenuScene& scene() { return scene_; }
    const StartMenuScene& scene() const { return scene_; }
    FavoritesStore& store() { return *store_; }
    FolderCommands& folderCommands() { return *commands_; }
    StartMenuBar& bar() { return peers_.bar; }
    const StartMenuPeers& peers() const { return peers_; }
    const StartMenuHooks& hooks() const { return hooks_; }
    const platform::Applications& applications() const { return applications_; }
    StartMenuRowFactory& rowFactory() { return *rowFactory_; }
    StartMenuPanelBuilder& panelBuilder() { return *builder_; }
    StartMenuFlyouts& flyouts() { return *flyouts_; }
    StartMenuFavorites& favorites() { return *favorites_; }
    StartMenuCommands& commands() { return *menuCommands_; }
    StartMenuSessionActions& session() { return *session_; }
    StartMenuContextMenus& contextMenus() { return *contextMenus_; }
    StartMenuRowDrag& drag() { return *drag_; }
    const StartMenuRowDrag& drag() const { return *drag_; }
    // Cleared when the menu goes: callbacks that arrive later do nothing.
    std::weak_ptr<bool> aliveToken() const { return alive_; }

private:
    QString ownBundlePath() const;
    void showPanelAt(const QPointF& bottomLeft);
    void showRebuilt(const QPointF& bottomLeft);

    StartMenuPeers peers_;
    StartMenuHooks hooks_;
    const platform::Applications& applications_;
    StartMenuScene scene_;
    std::unique_ptr<FavoritesStore> store_;
    std::unique_ptr<FolderCommands> commands_;
    std::unique_ptr<AppCatalogCache> catalog_;
    std::unique_ptr<StartMenuRowFactory> rowFactory_;
    std::unique_ptr<StartMenuFlyouts> flyouts_;
    std::unique_ptr<StartMenuFavorites> favorites_;
    std::unique_ptr<StartMenuCommands> menuCommands_;
    std::unique_ptr<StartMenuSessionActions> session_;
    std::unique_ptr<StartMenuContextMenus> contextMenus_;
    std::unique_ptr<StartMenuRowDrag> drag_;
    std::unique_ptr<StartMenuMonitors> monitors_;
    std::unique_ptr<StartMenuPanelBuilder> builder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Screens and windows in the menu's terms: the screen the menu stands on, a window that goes away
// after the event that asked for it.
std::optional<platform::Screen> menuScreen();
void retire(std::unique_ptr<StartMenuWindow>& window);
QColor labelColor(double alpha = 1.0);

} // namespace tovrika::startmenu
