#include "startmenu/FavoritesStore.h"
#include "platform/Defaults.h"
#include <QDir>
#include <QFileInfo>

namespace tovrika::startmenu {

QString resolvedPath(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool sameApplication(const QString& a, const QString& b) {
    return resolvedPath(a) == resolvedPath(b);
}

QString favPathString(const FavPath& path) {
    QStringList parts;
    for (int i : path)
        parts << QString::number(i);
    return parts.join('/');
}

FavPath favPathInts(const QString& text) {
    FavPath out;
    for (const QString& piece : text.split('/', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = piece.toInt(&ok, 10);
        if (ok) out << v;
    }
    return out;
}

Forest forestFrom(const QVariant& stored) {
    Forest out;
    if (stored.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& v : stored.toList())
        if (v.typeId() == QMetaType::QVariantMap) out << v;
    return out;
}

Forest childrenOf(const QVariantMap& node) {
    return forestFrom(node.value("children"));
}

QString nodeName(const QVariantMap& node) {
    const QVariant v = node.value("name");
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool isLeaf(const QVariantMap& node) {
    return node.contains("app");
}

static std::optional<QString> leafApp(const QVariantMap& node) {
    const QVariant v = node.value("app");
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<QVariantMap> favNode(const Forest& forest, const FavPath& path) {
    if (path.isEmpty()) return std::nullopt;
    Forest list = forest;
    QVariantMap node;
    for (int i : path) {
        if (i < 0 || i >= list.size()) return std::nullopt;
        node = list.at(i).toMap();
        list = childrenOf(node);
    }
    return node;
}

bool appExistsInForest(const QString& resolvedApp, const Forest& forest) {
    for (const QVariant& v : forest) {
        const QVariantMap node = v.toMap();
        if (auto app = leafApp(node); app && resolvedPath(*app) == resolvedApp) return true;
        if (appExistsInForest(resolvedApp, childrenOf(node))) return true;
    }
    return false;
}

Forest removeAppFromForest(const QString& resolvedApp, const Forest& forest) {
    Forest out;
    for (const QVariant& v : forest) {
        QVariantMap node = v.toMap();
        if (isLeaf(node)) {
            if (auto app = leafApp(node); app && resolvedPath(*app) == resolvedApp) continue;
            out << node;
            continue;
        }
        node["children"] = removeAppFromForest(resolvedApp, childrenOf(node));
        out << node;
    }
    return out;
}

QStringList collectApps(const Forest& forest) {
    QStringList out;
    for (const QVariant& v : forest) {
        const QVariantMap node = v.toMap();
        if (auto app = leafApp(node))
            out << *app;
        else
            out << collectApps(childrenOf(node));
    }
    return out;
}

QVariantMap makeFolder(const QString& name, const QString& symbol, const Forest& children) {
    return {{"name", name}, {"symbol", symbol}, {"children", children}};
}

QVariantMap makeLeaf(const QString& appPath) {
    return {{"app", appPath}};
}

FavoritesStore::FavoritesStore(platform::Defaults& defaults, QString ownBundlePath)
    : defaults_(defaults), ownBundlePath_(std::move(ownBundlePath)) {}

static std::optional<QStringList> favoritesFrom(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& v : stored.toList()) {
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        out << v.toString();
    }
    return out;
}

QStringList FavoritesStore::startFavoritePaths() const {
    return favoritesFrom(defaults_.value(defaults_.applicationDomain(), keys::favorites))
        .value_or(QStringList{ownBundlePath_});
}

Forest FavoritesStore::favoriteFolders() const {
    return forestFrom(defaults_.value(defaults_.applicationDomain(), keys::folders));
}

std::optional<QVariantMap> FavoritesStore::favNode(const FavPath& path) const {
    return startmenu::favNode(favoriteFolders(), path);
}

bool FavoritesStore::isFavorite(const QString& appPath) const {
    const QString resolved = resolvedPath(appPath);
    for (const QString& f : startFavoritePaths())
        if (resolvedPath(f) == resolved) return true;
    return appExistsInForest(resolved, favoriteFolders());
}

static Forest recurse(Forest list, FavPath rest, const std::function<void(Forest&)>& body) {
    if (rest.isEmpty()) {
        body(list);
        return list;
    }
    const int i = rest.takeFirst();
    if (i < 0 || i >= list.size()) return list;
    QVariantMap node = list.at(i).toMap();
    node["children"] = recurse(childrenOf(node), rest, body);
    list[i] = node;
    return list;
}

void FavoritesStore::mutateChildren(const FavPath& parent, const std::function<void(Forest&)>& body) {
    defaults_.update(defaults_.applicationDomain(), keys::folders, [&](const QVariant& stored) {
        return QVariant(recurse(forestFrom(stored), parent, body));
    });
}

void FavoritesStore::updateFavorites(const std::function<void(QStringList&)>& body) {
    defaults_.update(defaults_.applicationDomain(), keys::favorites, [&](const QVariant& stored) {
        QStringList list = favoritesFrom(stored).value_or(QStringList{ownBundlePath_});
        body(list);
        return QVariant(QVariantList(list.begin(), list.end()));
    });
}

void FavoritesStore::removeFavNode(const FavPath& parent, int index) {
    mutateChildren(parent, [index](Forest& list) {
        if (index >= 0 && index < list.size()) list.removeAt(index);
    });
}

static void setKeyAt(Forest& list, int index, const QString& key, const QString& value) {
    if (index < 0 || index >= list.size()) return;
    QVariantMap node = list.at(index).toMap();
    node[key] = value;
    list[index] = node;
}

void FavoritesStore::renameNode(const FavPath& parent, int index, const QString& name) {
    mutateChildren(parent, [&](Forest& list) { setKeyAt(list, index, "name", name); });
}

void FavoritesStore::setNodeSymbol(const FavPath& parent, int index, const QString& symbol) {
    mutateChildren(parent, [&](Forest& list) { setKeyAt(list, index, "symbol", symbol); });
}

void FavoritesStore::appendSubfolder(const FavPath& parent, const QString& name) {
    mutateChildren(parent, [&](Forest& list) { list << makeFolder(name); });
}

void FavoritesStore::appendApp(const FavPath& parent, const QString& appPath) {
    const QString resolved = resolvedPath(appPath);
    mutateChildren(parent, [&](Forest& list) {
        for (const QVariant& v : list)
            if (auto app = leafApp(v.toMap()); app && resolvedPath(*app) == resolved) return;
        list << makeLeaf(appPath);
    });
}

void FavoritesStore::reorderFavorites(const QStringList& shownInNewOrder) {
    updateFavorites([&](QStringList& list) {
        auto shownIndex = [&](const QString& p) {
            for (int i = 0; i < shownInNewOrder.size(); ++i)
                if (sameApplication(shownInNewOrder[i], p)) return i;
            return -1;
        };
        // Slots of shown entries take the new order; the others stay where they stood.
        QStringList out;
        int next = 0;
        for (const QString& p : list) {
            if (shownIndex(p) < 0)
                out << p;
            else if (next < shownInNewOrder.size())
                out << shownInNewOrder[next++];
        }
        while (next < shownInNewOrder.size())
            out << shownInNewOrder[next++];
        list = out;
    });
}

static QVariantMap convertNode(QVariantMap node) {
    if (isLeaf(node)) return node;
    Forest children = childrenOf(node);
    if (auto apps = favoritesFrom(node.value("apps"))) {
        Forest leaves;
        for (const QString& p : *apps)
            leaves << makeLeaf(p);
        children = leaves + children;
        node.remove("apps");
    }
    Forest converted;
    for (const QVariant& c : children)
        converted << convertNode(c.toMap());
    node["children"] = converted;
    if (!node.contains("symbol")) node["symbol"] = QString(defaultFolderSymbol);
    return node;
}

void FavoritesStore::migrateFavFoldersIfNeeded() {
    const QString domain = defaults_.applicationDomain();
    const QVariant done = defaults_.value(domain, keys::migrated);
    if (done.typeId() == QMetaType::Bool && done.toBool()) return;
    mutateForest([](Forest& forest) {
        for (QVariant& v : forest)
            v = convertNode(v.toMap());
    });
    defaults_.setValue(domain, keys::migrated, true);
}

} // namespace tovrika::startmenu
