#include "startmenu/view/StartMenuRowDrag.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tovrika::startmenu {

void StartMenuRowDrag::makeDraggable(StartRowButton* row, DragRowKind kind) {
    row->dragKind = kind;
    row->onDrag = [this](StartRowButton* r, const QPointF& p) { rowDragged(r, p); };
    row->onDragEnd = [this](StartRowButton* r, const QPointF& p) { rowDropped(r, p); };
}

DragRow StartMenuRowDrag::dragRowOf(const StartRowButton* row) const {
    const bool shown = row->window() && row->window()->isVisible();
    const QRectF rect = shown ? QRectF(row->mapToGlobal(QPoint(0, 0)), row->size()) : QRectF();
    const auto id = quintptr(row);
    switch (row->dragKind) {
    case DragRowKind::favoriteApp:
        return DragRow::favoriteApp(row->bundlePath, rect, id);
    case DragRowKind::topFolder:
        if (auto k = topFolderIndex(row->bundlePath)) return DragRow::topFolder(*k, rect, id);
        break;
    case DragRowKind::subfolder:
        if (row->favNodePath) return DragRow::subfolder(*row->favNodePath, rect, id);
        break;
    case DragRowKind::folderApp:
        if (row->favParentPath)
            return DragRow::folderApp(row->bundlePath, *row->favParentPath, row->favChildIndex, rect, id);
        break;
    case DragRowKind::otherApp:
        return DragRow::otherApp(row->bundlePath, rect, id);
    case DragRowKind::other:
        break;
    }
    DragRow plain;
    plain.bundlePath = row->bundlePath;
    plain.screenRect = rect;
    plain.id = id;
    return plain;
}

DragScene StartMenuRowDrag::dragScene() const {
    DragScene scene;
    StartMenuWindow* panel = stage_.panel();
    if (panel && panel->isVisible()) scene.startMenuFrame = QRectF(panel->frameGeometry());
    for (const auto& r : stage_.scene().rows)
        if (r) scene.startMenuRows << dragRowOf(r);
    for (const auto& level : stage_.scene().flyouts) {
        if (!level->panel) continue;
        scene.flyoutFrames << QRectF(level->panel->frameGeometry());
        QList<DragRow> rows;
        for (const auto& r : level->rows)
            if (r) rows << dragRowOf(r);
        scene.flyoutRows << rows;
    }
    return scene;
}

void StartMenuRowDrag::highlightFolderRows(std::optional<int> topFolder) {
    for (const auto& r : stage_.scene().rows)
        if (r)
            if (auto k = topFolderIndex(r->bundlePath)) r->setDropHighlight(topFolder && *topFolder == *k);
}

void StartMenuRowDrag::highlightNodeRows(const std::optional<FavPath>& node) {
    for (const auto& r : stage_.scene().rows)
        if (r && r->favNodePath) r->setDropHighlight(node && *node == *r->favNodePath);
    for (const auto& level : stage_.scene().flyouts)
        for (const auto& r : level->rows)
            if (r && r->favNodePath) r->setDropHighlight(node && *node == *r->favNodePath);
}

void StartMenuRowDrag::clearHighlights() {
    highlightFolderRows(std::nullopt);
    highlightNodeRows(std::nullopt);
}

// The favourite rows stand together in the list; the dragged one takes its new place among them
// and its neighbours close up at once.
void StartMenuRowDrag::moveFavoriteRow(StartRowButton* row, int slot) {
    auto& favoriteRows = stage_.scene().favoriteRows;
    QVBoxLayout* list = stage_.panel()->list();
    list->removeWidget(row);
    int first = -1;
    for (const auto& r : favoriteRows)
        if (r && r != row) {
            const int at = list->indexOf(r);
            if (at >= 0 && (first < 0 || at < first)) first = at;
        }
    list->insertWidget(std::min(std::max(first, 0) + slot, list->count()), row);
    favoriteRows.removeAll(row);
    favoriteRows.insert(std::min(slot, int(favoriteRows.size())), row);
    list->activate();
}

// The favourite row itself moves; it is never pictured.
void StartMenuRowDrag::dragFavorite(StartRowButton* row, const QPointF& p, const DragScene& scene,
                                    const DragRow& dragged) {
    const auto& favoriteRows = stage_.scene().favoriteRows;
    const int at = favoriteRows.indexOf(row);
    if (favoriteRows.size() >= 2 && at >= 0) {
        QList<DragRow> favorites;
        for (const auto& r : favoriteRows)
            if (r) favorites << dragRowOf(r);
        const int slot = favoriteSlotAt(favorites, dragged, p.y());
        if (slot != at) {
            moveFavoriteRow(row, slot);
            drag_->reordered = true;
        }
    }
    highlightFolderRows(favoriteFolderIndexAt(scene, p));
}

void StartMenuRowDrag::showGhost(StartRowButton* row, const QPointF& p) {
    if (!drag_->ghost && row->width() > 1 && row->height() > 1) {
        auto* ghost = new QLabel;
        ghost->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                              Qt::WindowTransparentForInput);
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->setAttribute(Qt::WA_ShowWithoutActivating);
        ghost->setAttribute(Qt::WA_TranslucentBackground);
        ghost->setObjectName(QStringLiteral("startMenuDragGhost"));
        ghost->setPixmap(row->undimmedPicture());
        ghost->setFixedSize(row->size());
        ghost->setWindowOpacity(0.9);
        drag_->ghost.reset(ghost);
    }
    if (QWidget* ghost = drag_->ghost.get()) {
        ghost->move(dragGhostTopLeft(p, QSizeF(row->size())).toPoint());
        if (!ghost->isVisible()) ghost->show();
        ghost->raise();
    }
}

void StartMenuRowDrag::rowDragged(StartRowButton* row, const QPointF& p) {
    if (!row || !stage_.panel()) return;
    if (drag_ && drag_->row != row) endRowDrag();
    if (!drag_) drag_ = RowDrag{row, QPointF(), nullptr, false};
    drag_->lastPointer = p;
    const DragScene scene = dragScene();
    const DragRow dragged = dragRowOf(row);
    if (row->dragKind == DragRowKind::favoriteApp) {
        dragFavorite(row, p, scene, dragged);
        return;
    }
    showGhost(row, p);
    if (row->dragKind == DragRowKind::otherApp)
        highlightFolderRows(favoriteFolderIndexAt(scene, p));
    else
        highlightNodeRows(folderTargetUnder(scene, p, dragged));
}

void StartMenuRowDrag::endRowDrag() {
    if (!drag_) return;
    if (drag_->row) drag_->row->cancelDrag();
    if (drag_->ghost) drag_->ghost->hide();
    drag_.reset();
    clearHighlights();
}

void StartMenuRowDrag::cancelRowDrag() {
    if (!drag_) return;
    const bool reordered = drag_->reordered;
    endRowDrag();
    if (reordered) stage_.refreshStartMenu();
}

void StartMenuRowDrag::rowDropped(StartRowButton* row, const QPointF& p) {
    if (!row || !drag_ || drag_->row != row) return;
    // The drop acts where the last move left the pointer.
    Q_UNUSED(p);
    const QPointF at = drag_->lastPointer;
    if (drag_->ghost) drag_->ghost->hide();
    drag_.reset();
    clearHighlights();
    const DragScene scene = dragScene();
    const DragRow dragged = dragRowOf(row);
    FavoritesStore& store = stage_.store();
    bool rebuild = false;
    switch (row->dragKind) {
    case DragRowKind::favoriteApp: {
        QStringList order;
        for (const auto& r : stage_.scene().favoriteRows)
            if (r) order << r->bundlePath;
        rebuild = finishFavoriteDrag(store, scene, dragged, at, order);
        break;
    }
    case DragRowKind::otherApp:
        rebuild = finishFlyoutDrag(store, scene, dragged, at);
        break;
    case DragRowKind::topFolder:
    case DragRowKind::subfolder:
    case DragRowKind::folderApp:
        rebuild = finishFavNodeDrag(store, scene, dragged, at);
        break;
    case DragRowKind::other:
        break;
    }
    if (rebuild) stage_.refreshStartMenu();
}

} // namespace tovrika::startmenu
