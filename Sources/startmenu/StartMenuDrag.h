#pragma once
// Drag and drop in the start menu without widgets. The rows report the pointer while the button
// is held; what lies under it and what a drop does are decided here from plain values: a
// descriptor per row (its tags and its rectangle on the screen), the frames of the start menu and
// of the open flyouts, and the drop point. Every change goes through the FavoritesStore.
//
// All rectangles and points are global Qt coordinates (y grows downwards), so a row lies "above"
// a point when its centre has a smaller y.
#include "startmenu/FavoritesStore.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika::startmenu {

enum class DragRowKind {
    favoriteApp, // a favourite application row of the start menu
    topFolder,   // a top-level favourite-folder row of the start menu
    subfolder,   // a folder row inside a favourite-folder flyout
    folderApp,   // an application row inside a favourite-folder flyout
    otherApp,    // an application row of any other flyout ("All programs", home folders)
    other,       // any other row of the start menu (power, search, home folders ...)
};

struct DragRow {
    DragRowKind kind = DragRowKind::other;
    QString bundlePath;                   // the application's path, or "favfolder:" and the node path
    std::optional<FavPath> favNodePath;   // folder rows
    std::optional<FavPath> favParentPath; // folder rows and application rows of favourite folders
    int favChildIndex = -1;               // index among the parent's children
    QRectF screenRect;                    // null when the row is in no window
    quintptr id = 0;                      // the row's identity (its widget's address)

    static DragRow favoriteApp(const QString& appPath, const QRectF& rect, quintptr id);
    static DragRow topFolder(int index, const QRectF& rect, quintptr id);
    static DragRow subfolder(const FavPath& nodePath, const QRectF& rect, quintptr id);
    static DragRow folderApp(const QString& appPath, const FavPath& folder, int childIndex,
                             const QRectF& rect, quintptr id);
    static DragRow otherApp(const QString& appPath, const QRectF& rect, quintptr id);
};

struct DragScene {
    std::optional<QRectF> startMenuFrame; // none while the start menu is not shown
    QList<DragRow> startMenuRows;         // the start menu's rows in list order
    QList<QRectF> flyoutFrames;           // one per open flyout level, shallowest first
    QList<QList<DragRow>> flyoutRows;     // the rows of each level, in order
};

// "favfolder:3" gives 3; a subfolder key ("favfolder:3/0") or any other text gives nothing.
std::optional<int> topFolderIndex(const QString& bundlePath);

// The top-level folder row of the start menu under the point; the one to highlight while a
// favourite or an application of another flyout is dragged.
std::optional<int> favoriteFolderIndexAt(const DragScene& scene, const QPointF& p);

// The folder a dragged favourite-folder node would drop into, and the row to highlight: a folder
// row of a flyout first, then a top-level folder row; never the dragged folder or one inside it.
std::optional<FavPath> folderTargetUnder(const DragScene& scene, const QPointF& p, const DragRow& dragged);

// While a favourite row is dragged: its new index among the favourite rows, the number of the
// other favourite rows whose centre lies above y.
int favoriteSlotAt(const QList<DragRow>& favoriteRows, const DragRow& dragged, double y);

// Where the floating picture of a dragged row goes: the pointer 14 points inside its left edge and
// at its vertical centre.
QPointF dragGhostTopLeft(const QPointF& pointer, const QSizeF& rowSize);

enum class DropAction {
    nothing,          // no change, no rebuild
    reorderFavorites, // the favourites take the order of their rows; no rebuild
    fileFavorite,     // a favourite goes into the top-level folder `target` and leaves the favourites
    addFavorite,      // an application of another flyout becomes the last favourite
    fileApp,          // an application of another flyout leaves every folder for the folder `target`
    moveNode,         // a favourite-folder node moves into the folder `target`
    leaveFolder,      // a node leaves its folder: an application for the favourites, a folder for the top
    reorderSiblings,  // a node moves among its siblings to `slot`
};

struct DropPlan {
    DropAction action = DropAction::nothing;
    FavPath target;
    int slot = 0;
    bool operator==(const DropPlan&) const = default;
};

DropPlan planFavoriteDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop);
DropPlan planFlyoutDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop);
DropPlan planFavNodeDrop(const DragScene& scene, const DragRow& dragged, const QPointF& drop);

// Carries out a plan; `favoritesInRowOrder` are the favourite rows' paths in their new order
// (read by reorderFavorites only). True when the start menu must be rebuilt.
bool applyDrop(FavoritesStore& store, const DragRow& dragged, const DropPlan& plan,
               const QStringList& favoritesInRowOrder = {});

// The tree changes behind the plans.
void moveFavNode(FavoritesStore& store, const FavPath& parent, int index, FavPath target,
                 const QVariantMap& node);
void reorderFavSibling(FavoritesStore& store, const FavPath& parent, int childIndex, int slot);

// The three end handlers: plan and apply. True when the start menu must be rebuilt.
bool finishFavoriteDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                        const QPointF& drop, const QStringList& favoritesInRowOrder);
bool finishFlyoutDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                      const QPointF& drop);
bool finishFavNodeDrag(FavoritesStore& store, const DragScene& scene, const DragRow& dragged,
                       const QPointF& drop);

} // namespace tovrika::startmenu
