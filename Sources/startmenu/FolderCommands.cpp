#include "startmenu/FolderCommands.h"
#include "platform/FileManager.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tovrika::startmenu {

static QString newFolderText() {
    return QCoreApplication::translate("StartMenuFolders", "New folder");
}

std::function<void(const QString& path)> revealInFileManager(platform::FileManager* fileManager) {
    return [fileManager](const QString& path) {
        if (fileManager) fileManager->reveal({path});
    };
}

QList<FolderMenuEntry> folderMenuEntries(const Forest& forest, const QString& appPath, const Translate& tr,
                                         const FavPath& prefix, int indent) {
    QList<FolderMenuEntry> out;
    for (int i = 0; i < forest.size(); ++i) {
        const QVariantMap node = forest[i].toMap();
        if (isLeaf(node)) continue;
        const FavPath path = prefix + FavPath{i};
        out << FolderMenuEntry{QString(indent * 3, ' ') + tr(nodeName(node)),
                               {{"path", appPath}, {"folder", favPathString(path)}}};
        out << folderMenuEntries(childrenOf(node), appPath, tr, path, indent + 1);
    }
    return out;
}

QString freeItemName(const QString& directory, const QString& base) {
    const QDir dir(directory);
    QString candidate = base;
    for (int n = 2;
         QFileInfo::exists(dir.filePath(candidate)) || QFileInfo(dir.filePath(candidate)).isSymLink(); ++n)
        candidate = base + ' ' + QString::number(n);
    return candidate;
}

FolderCommands::FolderCommands(FavoritesStore& store, FolderCommandHooks hooks)
    : store_(store), hooks_(std::move(hooks)) {}

std::optional<QString> FolderCommands::askName(const QString& initial) const {
    if (!hooks_.promptFolderName) return std::nullopt;
    const auto answer = hooks_.promptFolderName(initial);
    if (!answer) return std::nullopt;
    const QString trimmed = answer->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<FavPath> FolderCommands::folderPath(const QVariant& pathString) const {
    if (pathString.typeId() != QMetaType::QString) return std::nullopt;
    const FavPath path = favPathInts(pathString.toString());
    const auto node = store_.favNode(path);
    if (!node || isLeaf(*node)) return std::nullopt;
    return path;
}

void FolderCommands::refresh() const {
    if (hooks_.refreshStartMenu) hooks_.refreshStartMenu();
}

void FolderCommands::removeFromFavorites(const QString& appPath) {
    const QString resolved = resolvedPath(appPath);
    store_.updateFavorites([&](QStringList& list) {
        list.removeIf([&](const QString& p) { return resolvedPath(p) == resolved; });
    });
}

void FolderCommands::renameFavFolder(const QVariant& pathString) {
    const auto path = folderPath(pathString);
    if (!path) return;
    const auto name = askName(hooks_.translate(nodeName(*store_.favNode(*path))));
    if (!name) return;
    store_.renameNode(path->mid(0, path->size() - 1), path->last(), *name);
    refresh();
}

void FolderCommands::newSubfolderInFolder(const QVariant& pathString) {
    if (pathString.typeId() != QMetaType::QString) return;
    const auto name = askName(newFolderText());
    if (!name) return;
    // A stale path names no folder and appends nothing.
    if (const auto path = folderPath(pathString)) store_.appendSubfolder(*path, *name);
    refresh();
}

void FolderCommands::createPresetFolder(const QVariant& categoryName) {
    if (categoryName.typeId() != QMetaType::QString) return;
    const AppCategory* category = nullptr;
    for (const AppCategory& c : appCategories())
        if (c.name == categoryName.toString()) category = &c;
    if (!category) return;
    Forest leaves;
    if (hooks_.allApplications)
        for (const AppInfo& a : hooks_.allApplications())
            if (belongsTo(a, *category)) leaves << makeLeaf(a.path);
    store_.mutateForest(
        [&](Forest& forest) { forest << makeFolder(category->name, category->symbol, leaves); });
    refresh();
}

void FolderCommands::chooseFolderIcon(const QVariant& pathAndSymbol) {
    if (pathAndSymbol.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap m = pathAndSymbol.toMap();
    const QVariant symbol = m.value("symbol");
    if (symbol.typeId() != QMetaType::QString) return;
    const auto path = folderPath(m.value("path"));
    if (!path) return;
    store_.setNodeSymbol(path->mid(0, path->size() - 1), path->last(), symbol.toString());
    refresh();
}

void FolderCommands::deleteFavFolder(const QVariant& pathString) {
    const auto path = folderPath(pathString);
    if (!path) return;
    if (!hooks_.confirmDelete || !hooks_.confirmDelete()) return;
    const QStringList apps = collectApps(childrenOf(*store_.favNode(*path)));
    store_.removeFavNode(path->mid(0, path->size() - 1), path->last());
    store_.updateFavorites([&](QStringList& list) {
        for (const QString& app : apps) {
            const QString resolved = resolvedPath(app);
            const bool present = std::any_of(list.begin(), list.end(),
                                             [&](const QString& p) { return resolvedPath(p) == resolved; });
            if (!present) list << app;
        }
    });
    refresh();
}

// Rebuilds the forest without the application and with it appended to the folder at `target`.
// Indices of the target's path are taken before the removal, so the removal of leaves earlier in
// the same lists does not move the application into another folder.
static Forest moveInto(const Forest& forest, const FavPath& target, const QString& resolvedApp,
                       const QString& app) {
    Forest out;
    for (int i = 0; i < forest.size(); ++i) {
        QVariantMap node = forest[i].toMap();
        if (isLeaf(node)) {
            const QVariant v = node.value("app");
            if (v.typeId() == QMetaType::QString && resolvedPath(v.toString()) == resolvedApp) continue;
            out << node;
            continue;
        }
        const bool onTarget = !target.isEmpty() && target.first() == i;
        Forest children = onTarget ? moveInto(childrenOf(node), target.mid(1), resolvedApp, app)
                                   : removeAppFromForest(resolvedApp, childrenOf(node));
        if (onTarget && target.size() == 1) children << makeLeaf(app);
        node["children"] = children;
        out << node;
    }
    return out;
}

void FolderCommands::addAppToFolder(const QVariant& appAndFolder) {
    if (appAndFolder.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap m = appAndFolder.toMap();
    const QVariant app = m.value("path");
    if (app.typeId() != QMetaType::QString) return;
    const auto target = folderPath(m.value("folder"));
    if (!target) return;
    const QString appPath = app.toString();
    const QString resolved = resolvedPath(appPath);
    store_.mutateForest([&](Forest& forest) {
        // Re-check under the write: the path must still name a folder.
        const auto node = startmenu::favNode(forest, *target);
        if (!node || isLeaf(*node)) return;
        forest = moveInto(forest, *target, resolved, appPath);
    });
    removeFromFavorites(appPath);
    refresh();
}

void FolderCommands::newFolderWithApp(const QVariant& appPath) {
    if (appPath.typeId() != QMetaType::QString) return;
    const auto name = askName(newFolderText());
    if (!name) return;
    const QString app = appPath.toString();
    const QString resolved = resolvedPath(app);
    store_.mutateForest([&](Forest& forest) {
        forest = removeAppFromForest(resolved, forest);
        forest << makeFolder(*name, defaultFolderSymbol, {makeLeaf(app)});
    });
    removeFromFavorites(app);
    refresh();
}

std::optional<QString> FolderCommands::ctxNewFolder(const QVariant& directory) {
    if (directory.typeId() != QMetaType::QString) return std::nullopt;
    if (hooks_.closeStartMenu) hooks_.closeStartMenu();
    const QDir dir(directory.toString());
    const QString candidate = dir.filePath(freeItemName(dir.path(), newFolderText()));
    // No intermediate directories; a failure shows nothing rather than a missing folder.
    if (!dir.exists() || !dir.mkdir(QFileInfo(candidate).fileName())) return std::nullopt;
    if (hooks_.reveal) hooks_.reveal(candidate);
    return candidate;
}

} // namespace tovrika::startmenu
