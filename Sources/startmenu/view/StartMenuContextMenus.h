#pragma once
// The right-click menus of the rows: an item's (favourite, folders, enclosing folder, path,
// information) and a favourite folder's (rename, subfolders, presets, icon, delete).
#include "startmenu/FavoritesStore.h"

#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QMenu;

namespace tovrika::platform {
class FileManager;
class Pasteboard;
class Workspace;
} // namespace tovrika::platform

namespace tovrika::startmenu {

class StartMenuFavorites;
class StartMenuStage;

class StartMenuContextMenus {
public:
    StartMenuContextMenus(StartMenuStage& stage, StartMenuFavorites& favorites,
                          platform::Workspace& workspace, platform::Pasteboard& pasteboard,
                          platform::FileManager* fileManager)
        : stage_(stage), favorites_(favorites), workspace_(workspace), pasteboard_(pasteboard),
          fileManager_(fileManager) {}

    // The caller owns the menu.
    QMenu* makeStartItemMenu(const QString& path, bool isApp);
    QMenu* makeFolderContextMenu(const FavPath& path);
    void ctxOpenEnclosing(const QVariant& path);
    void ctxCopyPath(const QVariant& path);
    void ctxGetInfo(const QVariant& path);

private:
    // An action whose `data` reaches `act` when it is triggered.
    QAction* add(QMenu* into, const QString& title, const QVariant& data, std::function<void(QVariant)> act);
    void addFolderChoices(QMenu* menu, const QString& path);

    StartMenuStage& stage_;
    StartMenuFavorites& favorites_;
    platform::Workspace& workspace_;
    platform::Pasteboard& pasteboard_;
    platform::FileManager* fileManager_;
};

} // namespace tovrika::startmenu
