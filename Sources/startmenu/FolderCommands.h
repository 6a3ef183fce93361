#pragma once
// The commands of the favourite-folder menus, without the menus' widgets: each takes the menu
// item's represented object and does nothing when it has another type than expected.
#include "startmenu/AppCatalog.h"
#include "startmenu/FavoritesStore.h"
#include <QVariant>
#include <optional>

namespace tovrika::platform {
class FileManager;
}

namespace tovrika::startmenu {

// A reveal that asks the desktop's file manager service to show the path selected; nothing without
// one (null).
std::function<void(const QString& path)> revealInFileManager(platform::FileManager* fileManager);

struct FolderCommandHooks {
    // The name prompt; nothing when cancelled. The commands trim the answer themselves.
    std::function<std::optional<QString>(const QString& initial)> promptFolderName;
    // "Delete this folder?"; true when the user chose "Delete".
    std::function<bool()> confirmDelete;
    std::function<void()> refreshStartMenu;
    std::function<void()> closeStartMenu;
    std::function<QList<AppInfo>()> allApplications;
    // Shows a path selected in the file manager; none: nothing is shown.
    std::function<void(const QString& path)> reveal;
    Translate translate = translateCategory;
};

// One entry of the "Add to folder" submenu.
struct FolderMenuEntry {
    QString title;           // three spaces per level, then the folder's translated name
    QVariantMap represented; // {"path": application, "folder": folder path string}
};
QList<FolderMenuEntry> folderMenuEntries(const Forest& forest, const QString& appPath, const Translate& tr,
                                         const FavPath& prefix = {}, int indent = 0);

// The first free name of "base", "base 2", "base 3" ... in a directory.
QString freeItemName(const QString& directory, const QString& base);

class FolderCommands {
public:
    FolderCommands(FavoritesStore& store, FolderCommandHooks hooks);

    void renameFavFolder(const QVariant& pathString);
    void newSubfolderInFolder(const QVariant& pathString);
    void createPresetFolder(const QVariant& categoryName);
    void chooseFolderIcon(const QVariant& pathAndSymbol);
    void deleteFavFolder(const QVariant& pathString);
    void addAppToFolder(const QVariant& appAndFolder);
    void newFolderWithApp(const QVariant& appPath);
    // A real directory "New folder" (then "New folder 2" ...) inside the given directory.
    // Returns the created path; nothing, and no reveal, when it could not be created.
    std::optional<QString> ctxNewFolder(const QVariant& directory);

private:
    std::optional<QString> askName(const QString& initial) const;
    std::optional<FavPath> folderPath(const QVariant& pathString) const;
    void refresh() const;
    void removeFromFavorites(const QString& appPath);

    FavoritesStore& store_;
    FolderCommandHooks hooks_;
};

} // namespace tovrika::startmenu
