#pragma once
// Dragging rows: favourites reorder in place, applications and folders go into favourite folders
// under a floating picture of the row; a drop stores the change and rebuilds the menu.
#include "startmenu/StartMenuDrag.h"
#include "startmenu/view/StartMenuStage.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace tovrika::startmenu {

class StartMenuRowDrag {
public:
    explicit StartMenuRowDrag(StartMenuStage& stage) : stage_(stage) {}

    void makeDraggable(StartRowButton* row, DragRowKind kind);
    // The handlers the rows call.
    void rowDragged(StartRowButton* row, const QPointF& globalQt);
    void rowDropped(StartRowButton* row, const QPointF& globalQt);
    // Escape: the drag ends without a drop; favourites that moved go back to their stored order.
    void cancelRowDrag();
    // Ends the drag without a drop and without restoring anything.
    void endRowDrag();
    bool dragging() const { return drag_.has_value(); }
    // What the rows see, and the floating picture.
    DragScene dragScene() const;
    DragRow dragRowOf(const StartRowButton* row) const;
    QWidget* dragGhost() const { return drag_ ? drag_->ghost.get() : nullptr; }

private:
    void moveFavoriteRow(StartRowButton* row, int slot);
    void dragFavorite(StartRowButton* row, const QPointF& p, const DragScene& scene, const DragRow& dragged);
    void showGhost(StartRowButton* row, const QPointF& p);
    void highlightFolderRows(std::optional<int> topFolder);
    void highlightNodeRows(const std::optional<FavPath>& node);
    void clearHighlights();

    StartMenuStage& stage_;
    struct RowDrag {
        QPointer<StartRowButton> row;
        QPointF lastPointer;
        std::unique_ptr<QWidget> ghost;
        bool reordered = false;
    };
    std::optional<RowDrag> drag_;
};

} // namespace tovrika::startmenu
