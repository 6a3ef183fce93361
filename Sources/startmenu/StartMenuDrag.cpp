#include "startmenu/StartMenuDrag.h"

namespace tovrika::startmenu {

namespace {

constexpr const char* folderPrefix = "favfolder:";

QString folderKey(const FavPath& path) {
    return QString(folderPrefix) + favPathString(path);
}

bool isAbove(const DragRow& row, double y) {
    return !row.screenRect.isNull() && row.screenRect.center().y() < y;
}

bool startsWith(const FavPath& path, const FavPath& prefix) {
    return prefix.size() <= path.size() && path.mid(0, prefix.size()) == prefix;
}

bool isFolderAt(const FavoritesStore& store, const FavPath& path) {
    auto node = store.favNode(path);
    return node && !isLeaf(*node);
}

std::optional<QString> appOf(const QVariantMap& node) {
    const QVariant v = node.value("app");
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

void removeFromFavorites(FavoritesStore& store, const QString& appPath) {
    store.updateFavorites([&](QStringList& list) {
        list.removeIf([&](const QString& p) { return sameApplication(p, appPath); });
    });
}

void appendFavorite(FavoritesStore& store, const QString& appPath) {
    store.updateFavorites([&](QStringList& list) {
        for (const QString& p : list)
            if (sameApplication(p, appPath)) return;
        list << appPath;
    });
}

} // namespace

DragRow DragRow::favoriteApp(const QString& appPath, const QRectF& rect, quintptr id) {
    return {DragRowKind::favoriteApp, appPath, std::nullopt, std::nullopt, -1, rect, id};
}

DragRow DragRow::topFolder(int index, const QRectF& rect, quintptr id) {
    return {DragRowKind::topFolder, folderKey({index}), FavPath{index}, FavPath{}, index, rect, id};
}

DragRow DragRow::subfolder(const FavPath& nodePath, const QRectF& rect, quintptr id) {
    const FavPath parent = nodePath.mid(0, nodePath.size() - 1);
    return {DragRowKind::subfolder,
            folderKey(nodePath),
            nodePath,
            parent,
            nodePath.isEmpty() ? -1 : nodePath.last(),
            rect,
            id};
}

DragRow DragRow::folderApp(const QString& appPath, const FavPath& folder, int childIndex, const QRectF& rect,
                           quintptr id) {
    return {DragRowKind::folderApp, appPath, std::nullopt, folder, childIndex, rect, id};
}

DragRow DragRow::otherApp(const QString& appPath, const QRectF& rect, quintptr id) {
    return {DragRowKind::otherApp, appPath, std::nullopt, std::nullopt, -1, rect, id};
}

std::optional<int> topFolderIndex(const QString& bundlePath) {
    if (!bundlePath.startsWith(folderPrefix)) return std::nullopt;
    const QString rest = bundlePath.mid(int(qstrlen(folderPrefix)));
    if (rest.isEmpty()) return std::nullopt;
    for (QChar c : rest)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    bool ok = false;
    const int v = rest.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> favoriteFolderIndexAt(const DragScene& scene, const QPointF& p) {
    if (!scene.startMenuFrame) return std::nullopt;
    for (const DragRow& row : scene.startMenuRows) {
        const auto k = topFolderIndex(row.bundlePath);
        if (k && !row.screenRect.isNull() && row.screenRect.contains(p)) return k;
    }
    return std::nullopt;
}

std::optional<FavPath> folderTargetUnder(const DragScene& scene, const QPointF& p, const DragRow& dragged) {
    std::optional<FavPath> target;
    for (const QList<DragRow>& level : scene.flyoutRows) {
        for (const DragRow& row : level) {
            if (row.id == dragged.id || !row.favNodePath || row.screenRect.isNull()) continue;
            if (row.screenRect.contains(p)) {
                target = row.favNodePath;
                break;
            }
        }
        if (target) break;
    }
    if (!target)
        if (auto k = favoriteFolderIndexAt(scene, p)) target = FavPath{*k};
    if (!target) return std::nullopt;
    // Never into the dragged folder itself or a folder inside it.
    if (dragged.favNodePath && startsWith(*target, *dragged.favNodePath)) return std::nullopt;
    return target;
}

int favoriteSlotAt(const QList<DragRow>& favoriteRows, const DragRow& dragged, double y) {
    int above = 0;
    for (const DragRow& row : favoriteRows)
        if (row.id != dragged.id && isAbove(row, y)) ++above;
    return above;
}

QPointF dragGhostTopLeft(const QPointF& pointer, const QSizeF& rowSize) {
    return {pointer.x() - 14, pointer.y() - rowSize.height() / 2};
}

DropPlan planFavoriteDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop) {
    if (!dragged.bundlePath.isEmpty())
        if (auto k = favoriteFolderIndexAt(scene, drop)) return {DropAction::fileFavorite, {*k}, 0};
    return {DropAction::reorderFavorites, {}, 0};
}

DropPlan planFlyoutDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop) {
    if (dragged.bundlePath.isEmpty()) return {};
    if (auto k = favoriteFolderIndexAt(scene, drop)) return {DropAction::fileApp, {*k}, 0};
    if (!scene.startMenuFrame || !scene.startMenuFrame->contains(drop)) return {};
    return {DropAction::addFavorite, {}, 0};
}

DropPlan planFavNodeDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop) {
    if (!dragged.favParentPath) return {};
    const FavPath& parent = *dragged.favParentPath;
    if (auto t = folderTargetUnder(scene, drop, dragged)) return {DropAction::moveNode, *t, 0};
    bool overFlyout = false;
    for (const QRectF& f : scene.flyoutFrames)
        overFlyout = overFlyout || f.contains(drop);
    if (scene.startMenuFrame && scene.startMenuFrame->contains(drop) && !parent.isEmpty() && !overFlyout)
        return {DropAction::leaveFolder, {}, 0};
    // Among the siblings of the list the row stands in: a flyout's rows or the start menu's.
    bool inFlyout = false;
    for (const QList<DragRow>& level : scene.flyoutRows)
        for (const DragRow& row : level)
            inFlyout = inFlyout || row.id == dragged.id;
    QList<DragRow> pool;
    if (inFlyout)
        for (const QList<DragRow>& level : scene.flyoutRows)
            pool << level;
    else
        pool = scene.startMenuRows;
    int siblings = 0, above = 0;
    for (const DragRow& row : pool) {
        if (row.id == dragged.id || row.favParentPath != parent) continue;
        ++siblings;
        if (isAbove(row, drop.y())) ++above;
    }
    if (siblings == 0) return {DropAction::reorderSiblings, parent, -1};
    return {DropAction::reorderSiblings, parent, above};
}

void moveFavNode(FavoritesStore& store, const FavPath& parent, int index, FavPath target,
                 const QVariantMap& node) {
    store.removeFavNode(parent, index);
    // The target's ancestor in the parent's list was a later sibling of the removed node.
    if (parent.size() < target.size() && startsWith(target, parent) && index < target[parent.size()])
        target[parent.size()] -= 1;
    const auto app = appOf(node);
    if (app) {
        store.appendApp(target, *app); // merges with a child naming the same application
        removeFromFavorites(store, *app);
    } else {
        store.mutateChildren(target, [&](Forest& list) { list << node; });
    }
}

void reorderFavSibling(FavoritesStore& store, const FavPath& parent, int childIndex, int slot) {
    store.mutateChildren(parent, [&](Forest& list) {
        if (childIndex < 0 || childIndex >= list.size()) return;
        const QVariant node = list.takeAt(childIndex);
        list.insert(std::clamp<qsizetype>(slot, 0, list.size()), node);
    });
}

static std::optional<QVariantMap> draggedNode(const FavoritesStore& store, const DragRow& dragged) {
    if (!dragged.favParentPath) return std::nullopt;
    const FavPath& parent = *dragged.favParentPath;
    Forest list;
    if (parent.isEmpty()) {
        list = store.favoriteFolders();
    } else {
        auto p = store.favNode(parent);
        if (!p) return std::nullopt;
        list = childrenOf(*p);
    }
    const int i = dragged.favChildIndex;
    if (i < 0 || i >= list.size()) return std::nullopt;
    return list.at(i).toMap();
}

bool applyDrop(FavoritesStore& store, const DragRow& dragged, const DropPlan& plan,
               const QStringList& favoritesInRowOrder) {
    const QString& app = dragged.bundlePath;
    switch (plan.action) {
    case DropAction::nothing:
        return false;
    case DropAction::reorderFavorites: {
        // Favourites whose application is away for the moment have no row; they keep their
        // slots instead of being dropped from the list.
        QStringList shown;
        for (const QString& p : favoritesInRowOrder)
            if (!p.isEmpty()) shown << p;
        store.reorderFavorites(shown);
        return false;
    }
    case DropAction::fileFavorite:
        if (plan.target.size() != 1 || plan.target[0] >= store.favoriteFolders().size()) {
            applyDrop(store, dragged, {DropAction::reorderFavorites, {}, 0}, favoritesInRowOrder);
            return false;
        }
        store.appendApp(plan.target, app);
        removeFromFavorites(store, app);
        return true;
    case DropAction::addFavorite:
        appendFavorite(store, app);
        return true;
    case DropAction::fileApp: {
        // A stale folder row must not take the application out of everywhere and put it nowhere.
        if (!isFolderAt(store, plan.target)) return true;
        const QString resolved = resolvedPath(app);
        store.mutateForest([&](Forest& forest) { forest = removeAppFromForest(resolved, forest); });
        store.appendApp(plan.target, app);
        removeFromFavorites(store, app);
        return true;
    }
    case DropAction::moveNode: {
        const auto node = draggedNode(store, dragged);
        if (!node) return false;
        moveFavNode(store, *dragged.favParentPath, dragged.favChildIndex, plan.target, *node);
        return true;
    }
    case DropAction::leaveFolder: {
        const auto node = draggedNode(store, dragged);
        if (!node) return false;
        store.removeFavNode(*dragged.favParentPath, dragged.favChildIndex);
        if (const auto leafApp = appOf(*node))
            appendFavorite(store, *leafApp);
        else
            store.mutateForest([&](Forest& forest) { forest << *node; });
        return true;
    }
    case DropAction::reorderSiblings:
        if (!draggedNode(store, dragged)) return false;
        if (plan.slot >= 0) reorderFavSibling(store, plan.target, dragged.favChildIndex, plan.slot);
        return true;
    }
    return false;
}

bool finishFavoriteDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                        const QPointF& drop, const QStringList& favoritesInRowOrder) {
    return applyDrop(store, dragged, planFavoriteDrop(scene, dragged, drop), favoritesInRowOrder);
}

bool finishFlyoutDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                      const QPointF& drop) {
    return applyDrop(store, dragged, planFlyoutDrop(scene, dragged, drop));
}

bool finishFavNodeDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                       const QPointF& drop) {
    return applyDrop(store, dragged, planFavNodeDrop(scene, dragged, drop));
}

} // namespace tovrika::startmenu
