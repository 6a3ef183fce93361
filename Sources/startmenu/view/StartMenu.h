#pragma once
// The start menu window: the panel above the taskbar's start button with its rows, the cascading
// folder flyouts, the item and folder menus, and the actions of the search, run, web-app and power
// rows. The taskbar owns one while it runs (TaskbarStartMenu); every opening builds it anew from
// the favourites store and a fresh scan of the applications.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SessionPower.h"
#include "startmenu/AppCatalog.h"
#include "startmenu/AppCatalogCache.h"
#include "startmenu/FavoritesStore.h"
#include "startmenu/FolderCommands.h"
#include "startmenu/StartMenuLayout.h"
#include "startmenu/view/StartMenuViews.h"
#include "taskbar/TaskbarStartMenu.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace tovrika {
class TaskbarPanel;
}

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

class StartMenu : public QObject, public TaskbarStartMenu {
    Q_OBJECT
public:
    explicit StartMenu(TaskbarPanel& bar, StartMenuHooks hooks = defaultHooks());
    ~StartMenu() override;
    static StartMenuHooks defaultHooks();
    // What "Search apps…" opens in the running program: the application launcher installs it.
    static void setAppLauncher(std::function<void()> open);

    // The start button's toggle, closing without dropping the panel, dropping everything.
    void showAllApps() override;
    void destroyStartMenu() override;
    bool isVisible() const override { return visible_; }
    void closeStartMenu();
    void buildStartMenu();
    // Rebuilds the open menu in place (same bottom-left corner); nothing while it is closed.
    void refreshStartMenu();
    void resizeStartMenuToFit();

    // What a test or the x11 check looks at.
    StartMenuWindow* panel() const { return panel_.get(); }
    QList<StartRowButton*> rows() const;
    QList<StartRowButton*> favoriteRows() const;
    const QMap<QString, QString>& baseTitles() const { return baseTitles_; }
    const QList<AppInfo>& allApps() const { return allApps_; }
    // How long the pointer rests on a folder row before its flyout opens.
    static constexpr double flyoutHoverDelay = 0.3;
    FavoritesStore& store() { return *store_; }
    struct FlyoutLevel {
        QString owner;
        QPointer<StartRowButton> ownerRow;
        std::unique_ptr<StartMenuWindow> panel;
        QList<QPointer<StartRowButton>> rows;
        bool cascadesLeft = false;
    };
    const std::vector<std::unique_ptr<FlyoutLevel>>& flyoutStack() const { return flyoutStack_; }
    // The picture, title and geometry of the button in global coordinates (y up).
    QRectF globalFrame(const QWidget* w) const;

    // Flyouts.
    void toggleFlyout(const QString& owner, StartRowButton* ownerRow, const QList<FlyoutItem>& items);
    void closeFlyoutLevels(int from);
    void allProgramsRowClicked(StartRowButton* sender);
    void startFolderRowClicked(StartRowButton* sender);
    void favFolderClicked(StartRowButton* sender);
    void flyoutFileClicked(StartRowButton* sender);
    void startMenuRowClicked(StartRowButton* sender);

    // Favourite stars.
    void toggleFavoriteStar(StartRowButton* star);
    void toggleStartFavorite(const QVariant& path);
    void liveAddFavorite(const QString& path);
    void liveRemoveFavorite(const QString& path);

    // The action rows.
    void openAppLauncher();
    void startMenuSearch();
    void startMenuCreateWebApp();
    void startMenuRun();
    void startToggleSleepBlocker();
    void startLockScreen();
    void startLogOut();
    void startRestart();
    void startShutdown();

    // Menus; the caller owns the menu.
    QMenu* makeStartItemMenu(const QString& path, bool isApp);
    QMenu* makeFolderContextMenu(const FavPath& path);
    void ctxOpenEnclosing(const QVariant& path);
    void ctxCopyPath(const QVariant& path);
    void ctxGetInfo(const QVariant& path);
    FolderCommands& folderCommands() { return *commands_; }

    // Drag and drop of rows: the handlers the rows call, what they see, the floating picture.
    void rowDragged(StartRowButton* row, const QPointF& globalQt);
    void rowDropped(StartRowButton* row, const QPointF& globalQt);
    // Escape: the drag ends without a drop; favourites that moved go back to their stored order.
    void cancelRowDrag();
    DragScene dragScene() const;
    DragRow dragRowOf(const StartRowButton* row) const;
    QWidget* dragGhost() const { return drag_ ? drag_->ghost.get() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartRowButton* makeRow(const QString& title, bool bold = false);
    StartRowButton* makeOpenButton(const QString& path);
    StartRowButton* makeFavoriteStar(const QString& path);
    StartRowButton* makeActionRow(const QString& title, const QString& symbol, double pointSize,
                                  const QColor& tint, void (StartMenu::*action)());
    void updateStar(StartRowButton* star, bool isFav);
    void addSeparator();
    void addGridRow(const QList<StartRowButton*>& rows);
    void addFullWidth(QWidget* w);
    void addAllProgramsRow();
    void addFavoriteFolderRows();
    StartRowButton* buildFavoriteAppRow(const QString& path);
    void addFolderRow(const QString& path, const QString& title, const QString& symbol);
    void addSearchRow();
    void addWebAppRow();
    void addRunRow();
    void addPowerRows();
    void confirmPower(const QString& question, const QString& button,
                      bool (platform::SessionPower::*request)());
    std::unique_ptr<StartMenuWindow> makeFlyoutPanel(FlyoutLevel& level, const QList<FlyoutItem>& items);
    void installStartMenuMonitors();
    void removeStartMenuMonitors();
    void updateKeyboardGrab();
    void setFlyoutAction(StartRowButton* row, const QString& key, void (StartMenu::*action)(StartRowButton*));
    void hoverRowChanged(StartRowButton* row);
    bool insideMenu(const QPoint& globalQt) const;
    StartMenuWindow* menuWindowOf(QObject* o) const;
    void showPanelAt(const QPointF& globalOrigin);
    QString ownBundlePath() const;
    void makeDraggable(StartRowButton* row, DragRowKind kind);
    void moveFavoriteRow(StartRowButton* row, int slot);
    void highlightFolderRows(std::optional<int> topFolder);
    void highlightNodeRows(const std::optional<FavPath>& node);
    void endRowDrag();

    TaskbarPanel& bar_;
    StartMenuHooks hooks_;
    std::unique_ptr<FavoritesStore> store_;
    std::unique_ptr<FolderCommands> commands_;
    std::unique_ptr<AppCatalogCache> catalog_;
    std::unique_ptr<StartMenuWindow> panel_;
    bool visible_ = false;
    QList<QPointer<StartRowButton>> rows_;
    QList<QPointer<StartRowButton>> favoriteRows_;
    QMap<QString, QString> baseTitles_;
    QList<AppInfo> allApps_;
    std::vector<std::unique_ptr<FlyoutLevel>> flyoutStack_;
    bool filterInstalled_ = false;
    std::optional<platform::ObserverToken> globalMonitor_;
    QMetaObject::Connection focusWatch_;
    QPointer<StartRowButton> hoverRow_;
    std::optional<platform::TimerId> hoverTimer_;
    int searchGeneration_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    struct RowDrag {
        QPointer<StartRowButton> row;
        QPointF lastPointer;
        std::unique_ptr<QWidget> ghost;
        bool reordered = false;
    };
    std::optional<RowDrag> drag_;
};

// Installs the start menu as the taskbar's and the start button's picture.
void installStartMenu();

} // namespace tovrika::startmenu
