#pragma once
// What every part of the start menu shares: what it was handed, the favourites store and the kept
// list of applications, the scene (the panel, its rows and the open flyouts) and the life cycle the
// menu answers. The parts see the menu through this and the siblings they are handed, never
// through the menu itself.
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
class Bundle;
class Defaults;
class EventTaps;
class FileManager;
class GlobalPointer;
class Pasteboard;
class Processes;
class Scheduler;
class SessionPower;
class Workspace;
} // namespace tovrika::platform

namespace tovrika::startmenu {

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

// The platform services the menu's parts use; the ones that may be absent are null then.
struct StartMenuServices {
    const platform::Applications& applications;
    platform::Defaults& defaults;
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    platform::Pasteboard& pasteboard;
    platform::Processes& processes;
    platform::Screens* screens = nullptr;
    platform::Bundle* bundle = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    platform::SessionPower* power = nullptr;
    platform::FileManager* fileManager = nullptr;
    platform::EventTaps* eventTaps = nullptr;
};

// One open flyout: the row that opened it, its window and rows.
struct FlyoutLevel {
    QString owner;
    QPointer<StartRowButton> ownerRow;
    std::unique_ptr<StartMenuWindow> panel;
    QList<QPointer<StartRowButton>> rows;
    bool cascadesLeft = false;
};

// The panel, its rows and the open flyouts, as every part sees them.
struct StartMenuScene {
    std::unique_ptr<StartMenuWindow> panel;
    bool visible = false;
    QList<QPointer<StartRowButton>> rows;
    QList<QPointer<StartRowButton>> favoriteRows;
    QMap<QString, QString> baseTitles;
    QList<AppInfo> allApps;
    std::vector<std::unique_ptr<FlyoutLevel>> flyouts;
};

// It is the context of the rows' connections: they end with the menu's parts.
class StartMenuStage : public QObject {
    Q_OBJECT
public:
    StartMenuStage(StartMenuPeers peers, StartMenuHooks hooks, const StartMenuServices& services);
    ~StartMenuStage() override;

    StartMenuScene& scene() { return scene_; }
    const StartMenuScene& scene() const { return scene_; }
    StartMenuWindow* panel() const { return scene_.panel.get(); }
    bool isVisible() const { return scene_.visible; }
    FavoritesStore& store() { return *store_; }
    FolderCommands& folderCommands() { return *commands_; }
    // The applications as the kept list has them now.
    QList<AppInfo> catalogApps() const { return catalog_->apps(); }
    StartMenuBar& bar() const { return peers_.bar; }
    const StartMenuPeers& peers() const { return peers_; }
    const StartMenuHooks& hooks() const { return hooks_; }
    const platform::Applications& applications() const { return applications_; }
    const platform::Defaults& defaults() const { return defaults_; }
    // The screen the menu stands on; none without screens.
    std::optional<platform::Screen> menuScreen() const;
    // A widget's frame in global coordinates.
    QRectF globalFrame(const QWidget* w) const;
    // How long the pointer rests on a folder row before its flyout opens.
    static constexpr double flyoutHoverDelay = 0.3;

    // The life cycle, answered by the menu once it is made; nothing before or after.
    struct LifeCycle {
        std::function<void()> close;
        std::function<void()> refresh;
    };
    void setLifeCycle(LifeCycle lifeCycle) { lifeCycle_ = std::move(lifeCycle); }
    void closeStartMenu();
    // Rebuilds the open menu in place (same bottom edge); nothing while it is closed.
    void refreshStartMenu();
    void resizeStartMenuToFit();
    // Cleared when the menu goes: callbacks that arrive later do nothing.
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    void endLife() { *alive_ = false; }

private:
    QString ownBundlePath() const;

    StartMenuPeers peers_;
    StartMenuHooks hooks_;
    const platform::Applications& applications_;
    const platform::Defaults& defaults_;
    platform::Screens* screens_;
    platform::Bundle* bundle_;
    StartMenuScene scene_;
    std::unique_ptr<FavoritesStore> store_;
    std::unique_ptr<AppCatalogCache> catalog_;
    std::unique_ptr<FolderCommands> commands_;
    LifeCycle lifeCycle_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A window that goes away after the event that asked for it.
void retire(std::unique_ptr<StartMenuWindow>& window);
QColor labelColor(double alpha = 1.0);

} // namespace tovrika::startmenu
