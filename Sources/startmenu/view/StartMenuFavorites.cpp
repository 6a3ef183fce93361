#include "startmenu/view/StartMenuFavorites.h"
#include "startmenu/view/StartMenuRows.h"
#include "startmenu/view/StartMenuStage.h"

#include <QVBoxLayout>

namespace tovrika::startmenu {

void StartMenuFavorites::toggleFavoriteStar(StartRowButton* star) {
    if (!star || star->bundlePath.isEmpty()) return;
    const QString path = star->bundlePath;
    toggleStartFavorite(path);
    rows_.updateStar(star, stage_.store().isFavorite(path));
}

void StartMenuFavorites::toggleStartFavorite(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    FavoritesStore& store = stage_.store();
    const QString path = value.toString();
    const QString real = resolvedPath(path);
    if (store.isFavorite(path)) {
        store.updateFavorites([&](QStringList& list) {
            list.removeIf([&](const QString& f) { return resolvedPath(f) == real; });
        });
        store.mutateForest([&](Forest& forest) { forest = removeAppFromForest(real, forest); });
        liveRemoveFavorite(path);
    } else {
        store.updateFavorites([&](QStringList& list) { list << path; });
        liveAddFavorite(path);
    }
}

int StartMenuFavorites::insertionIndex() const {
    const StartMenuScene& scene = stage_.scene();
    QVBoxLayout* list = scene.panel->list();
    QWidget* anchor = nullptr;
    for (const auto& r : scene.favoriteRows)
        if (r) anchor = r;
    if (!anchor)
        for (int i = list->count() - 1; i >= 0 && !anchor; --i)
            if (auto* b = qobject_cast<StartRowButton*>(list->itemAt(i)->widget());
                b && b->bundlePath.startsWith("favfolder:"))
                anchor = b;
    if (const int at = anchor ? list->indexOf(anchor) : -1; at >= 0) return at + 1;
    for (int i = 0; i < list->count(); ++i)
        if (auto* w = list->itemAt(i)->widget(); w && w->objectName() == "startMenuSeparator") return i + 1;
    return list->count();
}

void StartMenuFavorites::liveAddFavorite(const QString& path) {
    StartMenuScene& scene = stage_.scene();
    if (!scene.panel) return;
    for (const auto& r : scene.favoriteRows)
        if (r && sameApplication(r->bundlePath, path)) return;
    const int index = insertionIndex();
    StartRowButton* row = makeRow_(path);
    QVBoxLayout* list = scene.panel->list();
    list->insertWidget(std::min(index, int(list->count())), row);
    row->show(); // counted in the list's height at once
    scene.panel->rows = scene.rows;
    stage_.resizeStartMenuToFit();
}

void StartMenuFavorites::liveRemoveFavorite(const QString& path) {
    StartMenuScene& scene = stage_.scene();
    if (!scene.panel) return;
    StartRowButton* found = nullptr;
    for (const auto& r : scene.favoriteRows)
        if (r && sameApplication(r->bundlePath, path)) {
            found = r;
            break;
        }
    if (!found) return;
    scene.panel->list()->removeWidget(found);
    found->hide();
    found->deleteLater(); // its star may be the sender of this very change
    scene.favoriteRows.removeAll(found);
    scene.rows.removeAll(found);
    scene.panel->rows = scene.rows;
    stage_.resizeStartMenuToFit();
}

} // namespace tovrika::startmenu
