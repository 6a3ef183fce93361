#pragma once
// The start menu's favourite applications and its tree of favourite folders, kept in the user's
// defaults. Nothing is cached: every read goes to the defaults and every change writes the whole
// value back through Defaults::update, so menus rebuilt after a change see the latest state.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tovrika::platform {
class Defaults;
}

namespace tovrika::startmenu {

using FavPath = QList<int>;
using Forest = QVariantList;

namespace keys {
inline constexpr const char* favorites = "taskbarStartFavorites";
inline constexpr const char* folders = "startFavoriteFolders";
inline constexpr const char* seeded = "startFavFoldersSeeded";
inline constexpr const char* migrated = "startFavFoldersTreeMigrated";
inline constexpr const char* seededCategoryNames = "seededCategoryNames";
inline constexpr const char* categoryIconsAssigned = "categoryIconsAssigned";
} // namespace keys

inline constexpr const char* defaultFolderSymbol = "folder.fill";

// Resolves symbolic links; a path that does not exist comes back cleaned but otherwise as given.
QString resolvedPath(const QString& path);
bool sameApplication(const QString& a, const QString& b);

QString favPathString(const FavPath& path);
// Drops empty pieces and pieces that are not decimal integers: "1//x/3" gives [1, 3].
FavPath favPathInts(const QString& text);

// Reading of stored values. Elements that are not dictionaries are skipped one by one, so one
// malformed entry costs only itself and never the folders around it.
Forest forestFrom(const QVariant& stored);
Forest childrenOf(const QVariantMap& node);
QString nodeName(const QVariantMap& node);
bool isLeaf(const QVariantMap& node);

std::optional<QVariantMap> favNode(const Forest& forest, const FavPath& path);
bool appExistsInForest(const QString& resolvedApp, const Forest& forest);
Forest removeAppFromForest(const QString& resolvedApp, const Forest& forest);
// Every application of a list of nodes, depth first, in row order.
QStringList collectApps(const Forest& forest);

QVariantMap makeFolder(const QString& name, const QString& symbol = defaultFolderSymbol,
                       const Forest& children = {});
QVariantMap makeLeaf(const QString& appPath);

class FavoritesStore {
public:
    FavoritesStore(platform::Defaults& defaults, QString ownBundlePath);

    // The favourites; when the key is absent or unreadable, the program's own bundle alone.
    QStringList startFavoritePaths() const;
    Forest favoriteFolders() const;
    std::optional<QVariantMap> favNode(const FavPath& path) const;
    bool isFavorite(const QString& appPath) const;

    // Changes the children list of the node at `parent` (the forest itself for the empty path).
    // A stale or invalid path changes nothing.
    void mutateChildren(const FavPath& parent, const std::function<void(Forest&)>& body);
    void mutateForest(const std::function<void(Forest&)>& body) { mutateChildren({}, body); }
    void updateFavorites(const std::function<void(QStringList&)>& body);

    void removeFavNode(const FavPath& parent, int index);
    void renameNode(const FavPath& parent, int index, const QString& name);
    void setNodeSymbol(const FavPath& parent, int index, const QString& symbol);
    void appendSubfolder(const FavPath& parent, const QString& name);
    // Appends {"app": path} unless a direct child already names the same application.
    void appendApp(const FavPath& parent, const QString& appPath);

    // Writes a new order of the favourites shown in the menu. Favourites that were not shown
    // (their application is absent for the moment) keep their slots instead of being dropped.
    void reorderFavorites(const QStringList& shownInNewOrder);

    // Converts old-format folders ("apps" lists) once in the life of the defaults.
    void migrateFavFoldersIfNeeded();

    platform::Defaults& defaults() const { return defaults_; }

private:
    platform::Defaults& defaults_;
    QString ownBundlePath_;
};

} // namespace tovrika::startmenu
