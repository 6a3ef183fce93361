#pragma once
// Installed applications and the category table. On this platform an application is either an
// XDG desktop entry or one of our own ".app" bundles (the suite's, the calculator's, web apps).
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace tovrika::platform {
class Applications;
}

namespace tovrika::startmenu {

class FavoritesStore;

struct AppInfo {
    QString path;             // the desktop entry's file or the bundle's folder, as listed
    QString name;             // display name, in the user's language where the entry has one
    QString baseName;         // file name without ".desktop" / ".app"
    QStringList categories{}; // the desktop entry's Categories
    QString icon{};           // the entry's icon: a theme icon name or a picture file
};

struct AppSources {
    QStringList desktopFolders; // XDG applications folders, user first
    QStringList bundleFolders;  // folders holding ".app" bundles
    QString locale;             // e.g. "ru_RU"; picks Name[ru_RU] / Name[ru]
};

// The system's applications folders (the user's first), ~/Applications and the folder of our own
// bundle, with the current locale.
AppSources defaultAppSources(const platform::Applications& applications, const QString& ownBundlePath);

// Every visible application, one level deep in each folder, sorted by display name under the
// locale's case-insensitive rules (stable). A desktop id claimed by an earlier folder hides later
// entries of that id, even when the earlier entry is hidden; an application reached again
// through a symbolic link is listed once, under the first path seen.
QList<AppInfo> scanApplications(const platform::Applications& applications, const AppSources& sources);

struct AppCategory {
    QString name;
    QString symbol;
    QSet<QString> apps;        // application file names without extension
    QStringList xdgCategories; // freedesktop categories that place an entry here
};

const QList<AppCategory>& appCategories();
bool belongsTo(const AppInfo& app, const AppCategory& category);
const QStringList& folderIconChoices();

// The category passes over the store. `translate` gives a category name's text in the user's
// language (the name itself when there is none).
using Translate = std::function<QString(const QString&)>;
QString translateCategory(const QString& name);

// First run only: appends a folder per category with installed applications after whatever
// folders are stored, skipping categories already present by name. Run it after the migration.
void seedFavoriteFoldersIfNeeded(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr);
void seedNewCategoriesIfNeeded(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr);
void assignCategoryIconsIfNeeded(FavoritesStore& store, const Translate& tr);
// The store steps of a start menu build, in order.
void prepareFavoriteFolders(FavoritesStore& store, const QList<AppInfo>& apps, const Translate& tr);

} // namespace tovrika::startmenu
