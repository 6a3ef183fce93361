// Drag and drop in the start menu: the target rules over a scene of row rectangles, and the drops
// carried out on a store over in-memory defaults.
#include "startmenu/StartMenuDrag.h"
#include "StartMenuFixture.h"

namespace tovrika::startmenu::test {
namespace {

// The start menu at x 0..300 with 30-pixel rows from the top: favourites A and B, folder rows 0
// and 1, a power row. One flyout of folder 1 at x 300..600: subfolder 1/0, application 1/1,
// subfolder 1/2.
constexpr quintptr favA = 1, favB = 2, folder0 = 3, folder1 = 4, power = 5, sub10 = 6, app11 = 7, sub12 = 8,
                   allPrograms = 9;

QRectF menuRow(int i) {
    return {0, 30.0 * i, 300, 30};
}
QRectF flyoutRow(int i) {
    return {300, 60 + 30.0 * i, 300, 30};
}
QPointF centreOf(const QRectF& r) {
    return r.center();
}

DragScene scene() {
    DragScene s;
    s.startMenuFrame = QRectF(0, 0, 300, 150);
    s.startMenuRows = {DragRow::favoriteApp("/apps/a", menuRow(0), favA),
                       DragRow::favoriteApp("/apps/b", menuRow(1), favB),
                       DragRow::topFolder(0, menuRow(2), folder0), DragRow::topFolder(1, menuRow(3), folder1),
                       DragRow{DragRowKind::other, "/power", {}, {}, -1, menuRow(4), power}};
    s.flyoutFrames = {QRectF(300, 60, 300, 120)};
    s.flyoutRows = {{DragRow::subfolder({1, 0}, flyoutRow(0), sub10),
                     DragRow::folderApp("/apps/c", {1}, 1, flyoutRow(1), app11),
                     DragRow::subfolder({1, 2}, flyoutRow(2), sub12)}};
    return s;
}

const DragRow& rowById(const DragScene& s, quintptr id) {
    for (const DragRow& r : s.startMenuRows)
        if (r.id == id) return r;
    for (const auto& level : s.flyoutRows)
        for (const DragRow& r : level)
            if (r.id == id) return r;
    static const DragRow none;
    return none;
}

TEST(StartMenuDragRules, TopFolderKeys) {
    const std::pair<QString, std::optional<int>> cases[] = {
        {"favfolder:3", 3},
        {"favfolder:12", 12},
        {"favfolder:3/0", std::nullopt},
        {"favfolder:", std::nullopt},
        {"favfolder:x", std::nullopt},
        {"favfolder:-1", std::nullopt},
        {"favfolder:+1", std::nullopt},
        {"/apps/favfolder:1", std::nullopt},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(topFolderIndex(key), expected) << key.toStdString();
}

TEST(StartMenuDragRules, FolderRowsUnderThePointer) {
    const DragScene s = scene();
    // Favourite rows and applications of other flyouts only ever see top-level folder rows.
    EXPECT_EQ(favoriteFolderIndexAt(s, centreOf(menuRow(3))), 1);
    EXPECT_EQ(favoriteFolderIndexAt(s, centreOf(menuRow(2))), 0);
    EXPECT_EQ(favoriteFolderIndexAt(s, centreOf(menuRow(1))), std::nullopt);
    EXPECT_EQ(favoriteFolderIndexAt(s, centreOf(flyoutRow(0))), std::nullopt) << "subfolders are no target";
    DragScene closed = s;
    closed.startMenuFrame.reset();
    EXPECT_EQ(favoriteFolderIndexAt(closed, centreOf(menuRow(3))), std::nullopt);
}

TEST(StartMenuDragRules, FolderNodeTargets) {
    const DragScene s = scene();
    struct Case {
        const char* what;
        quintptr dragged;
        QPointF at;
        std::optional<FavPath> expected;
    };
    const Case cases[] = {
        {"application onto a subfolder of its flyout", app11, centreOf(flyoutRow(0)), FavPath{1, 0}},
        {"application onto a top-level folder", app11, centreOf(menuRow(2)), FavPath{0}},
        {"application onto a favourite row", app11, centreOf(menuRow(0)), std::nullopt},
        {"subfolder onto its sibling subfolder", sub12, centreOf(flyoutRow(0)), FavPath{1, 0}},
        {"subfolder onto its own row", sub12, centreOf(flyoutRow(2)), std::nullopt},
        {"folder onto its own row", folder1, centreOf(menuRow(3)), std::nullopt},
        {"folder onto a subfolder inside it", folder1, centreOf(flyoutRow(0)), std::nullopt},
        {"folder onto another folder", folder1, centreOf(menuRow(2)), FavPath{0}},
        {"folder onto nothing", folder0, QPointF(900, 900), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folderTargetUnder(s, c.at, rowById(s, c.dragged)), c.expected) << c.what;

    // A flyout's folder row wins over a start-menu folder row beneath it.
    DragScene overlap = s;
    overlap.flyoutRows[0][0].screenRect = menuRow(2);
    EXPECT_EQ(folderTargetUnder(overlap, centreOf(menuRow(2)), rowById(s, app11)), (FavPath{1, 0}));
    // Longer paths that only share leading digits are not inside the dragged folder.
    const DragRow eleven = DragRow::subfolder({11}, {}, 99);
    EXPECT_EQ(folderTargetUnder(s, centreOf(flyoutRow(0)), eleven), (FavPath{1, 0}));
}

TEST(StartMenuDragRules, FavouriteSlotFollowsThePointer) {
    const DragScene s = scene();
    const QList<DragRow> favs = {s.startMenuRows[0], s.startMenuRows[1],
                                 DragRow::favoriteApp("/apps/z", menuRow(5), 50)};
    const DragRow& b = favs[1];
    EXPECT_EQ(favoriteSlotAt(favs, b, 5), 0);
    EXPECT_EQ(favoriteSlotAt(favs, b, 40), 1);
    EXPECT_EQ(favoriteSlotAt(favs, b, 200), 2);
    EXPECT_EQ(dragGhostTopLeft(QPointF(100, 100), QSizeF(300, 30)), QPointF(86, 85));
}

TEST(StartMenuDragRules, DropPlans) {
    const DragScene s = scene();
    const DragRow& a = rowById(s, favA);
    const DragRow other = DragRow::otherApp("/apps/x", QRectF(620, 0, 300, 30), allPrograms);
    struct Case {
        const char* what;
        DropPlan plan;
        DropPlan expected;
    };
    const Case cases[] = {
        {"favourite onto folder 1",
         planFavoriteDrop(s, a, centreOf(menuRow(3))),
         {DropAction::fileFavorite, {1}, 0}},
        {"favourite onto the power row",
         planFavoriteDrop(s, a, centreOf(menuRow(4))),
         {DropAction::reorderFavorites, {}, 0}},
        {"favourite onto a subfolder",
         planFavoriteDrop(s, a, centreOf(flyoutRow(0))),
         {DropAction::reorderFavorites, {}, 0}},
        {"other application onto folder 0",
         planFlyoutDrop(s, other, centreOf(menuRow(2))),
         {DropAction::fileApp, {0}, 0}},
        {"other application onto the menu",
         planFlyoutDrop(s, other, centreOf(menuRow(4))),
         {DropAction::addFavorite, {}, 0}},
        {"other application onto a subfolder", planFlyoutDrop(s, other, centreOf(flyoutRow(2))), {}},
        {"other application outside", planFlyoutDrop(s, other, QPointF(900, 900)), {}},
        {"folder application onto a subfolder",
         planFavNodeDrop(s, rowById(s, app11), centreOf(flyoutRow(2))),
         {DropAction::moveNode, {1, 2}, 0}},
        {"folder application onto the menu",
         planFavNodeDrop(s, rowById(s, app11), centreOf(menuRow(4))),
         {DropAction::leaveFolder, {}, 0}},
        {"folder application over its flyout, off folder rows",
         planFavNodeDrop(s, rowById(s, app11), QPointF(450, 170)),
         {DropAction::reorderSiblings, {1}, 2}},
        {"folder application outside, high",
         planFavNodeDrop(s, rowById(s, app11), QPointF(900, 10)),
         {DropAction::reorderSiblings, {1}, 0}},
        {"top-level folder onto the menu off folder rows",
         planFavNodeDrop(s, rowById(s, folder1), QPointF(10, 5)),
         {DropAction::reorderSiblings, {}, 0}},
        {"folder onto its own row",
         planFavNodeDrop(s, rowById(s, folder1), centreOf(menuRow(3))),
         {DropAction::reorderSiblings, {}, 1}},
        {"subfolder onto a subfolder inside nothing",
         planFavNodeDrop(s, rowById(s, sub10), QPointF(900, 900)),
         {DropAction::reorderSiblings, {1}, 2}},
        {"favourite row as a node", planFavNodeDrop(s, a, centreOf(menuRow(2))), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plan.action, c.expected.action) << c.what;
        EXPECT_EQ(c.plan.target, c.expected.target) << c.what;
        EXPECT_EQ(c.plan.slot, c.expected.slot) << c.what;
    }
}

class StartMenuDragTest : public StoreFixture {
protected:
    void setFavorites(const QStringList& list) {
        setStored(keys::favorites, QVariantList(list.begin(), list.end()));
    }
    void setForest(const Forest& forest) { setStored(keys::folders, forest); }
    QStringList favorites() const { return store.startFavoritePaths(); }
    Forest forest() const { return store.favoriteFolders(); }
};

// Favourites whose application is away (an unmounted volume) have no row; a reorder of the rows
// must not drop them.
TEST_F(StartMenuDragTest, ReorderKeepsFavouritesWithoutRows) {
    setFavorites({"/apps/a", "/Volumes/ext/Gone.app", "/apps/b", "/apps/c"});
    DragScene s = scene();
    const DragRow c = DragRow::favoriteApp("/apps/c", menuRow(2), 60);
    const bool rebuild = finishFavoriteDrag(store, s, c, QPointF(10, 200), {"/apps/c", "/apps/a", "/apps/b"});
    EXPECT_FALSE(rebuild) << "the rows already stand in their new order";
    EXPECT_EQ(favorites(), (QStringList{"/apps/c", "/Volumes/ext/Gone.app", "/apps/a", "/apps/b"}));
}

TEST_F(StartMenuDragTest, FavouriteDroppedOntoAFolder) {
    const QString real = makeDir("Real.app");
    const QString link = makeLink(real, "Link.app");
    setForest({folder("Office"), folder("Tools", {leaf(real)})});
    setFavorites({link});
    const DragScene s = scene();
    // The only favourite onto folder 0: filed there, gone from the favourites.
    const DragRow fav = DragRow::favoriteApp(link, menuRow(0), favA);
    EXPECT_TRUE(finishFavoriteDrag(store, s, fav, centreOf(menuRow(2)), {link}));
    EXPECT_EQ(forest(), (Forest{folder("Office", {leaf(link)}), folder("Tools", {leaf(real)})}));
    EXPECT_TRUE(favorites().isEmpty());

    // Onto a folder that holds it under its real path: the folder stays as it was.
    setForest({folder("Office"), folder("Tools", {leaf(real)})});
    setFavorites({link, "/apps/b"});
    EXPECT_TRUE(finishFavoriteDrag(store, s, fav, centreOf(menuRow(3)), {link, "/apps/b"}));
    EXPECT_EQ(forest(), (Forest{folder("Office"), folder("Tools", {leaf(real)})}));
    EXPECT_EQ(favorites(), QStringList{"/apps/b"});
}

TEST_F(StartMenuDragTest, FavouriteOntoAStaleFolderRowOnlyReorders) {
    setForest({folder("Only")});
    setFavorites({"/apps/a", "/apps/b"});
    const DragRow fav = DragRow::favoriteApp("/apps/a", menuRow(0), favA);
    EXPECT_FALSE(finishFavoriteDrag(store, scene(), fav, centreOf(menuRow(3)), {"/apps/b", "/apps/a"}));
    EXPECT_EQ(forest(), (Forest{folder("Only")}));
    EXPECT_EQ(favorites(), (QStringList{"/apps/b", "/apps/a"}));
}

TEST_F(StartMenuDragTest, ApplicationOfAnotherFlyout) {
    const DragScene s = scene();
    const DragRow x = DragRow::otherApp("/apps/x", {}, allPrograms);
    setFavorites({"/apps/a"});
    setForest({folder("Office", {leaf("/apps/x")}), folder("Tools", {folder("Deep", {leaf("/apps/x")})})});

    EXPECT_FALSE(finishFlyoutDrag(store, s, x, QPointF(900, 900))) << "outside the menu: nothing, no rebuild";
    EXPECT_EQ(favorites(), QStringList{"/apps/a"});

    EXPECT_TRUE(finishFlyoutDrag(store, s, x, centreOf(menuRow(4))));
    EXPECT_EQ(favorites(), (QStringList{"/apps/a", "/apps/x"}));
    EXPECT_TRUE(finishFlyoutDrag(store, s, x, centreOf(menuRow(4)))) << "already a favourite: rebuilt anyway";
    EXPECT_EQ(favorites(), (QStringList{"/apps/a", "/apps/x"}));

    // Onto folder 1: out of every other folder and the favourites, into that folder.
    EXPECT_TRUE(finishFlyoutDrag(store, s, x, centreOf(menuRow(3))));
    EXPECT_EQ(forest(), (Forest{folder("Office"), folder("Tools", {folder("Deep"), leaf("/apps/x")})}));
    EXPECT_EQ(favorites(), QStringList{"/apps/a"});
}

// A folder row left from an older build must not take the application out of every folder and
// the favourites while putting it nowhere.
TEST_F(StartMenuDragTest, ApplicationOntoAStaleFolderRowStaysWhereItWas) {
    setFavorites({"/apps/x"});
    setForest({folder("Office", {leaf("/apps/x")})});
    EXPECT_TRUE(finishFlyoutDrag(store, scene(), DragRow::otherApp("/apps/x", {}, allPrograms),
                                 centreOf(menuRow(3))));
    EXPECT_EQ(forest(), (Forest{folder("Office", {leaf("/apps/x")})}));
    EXPECT_EQ(favorites(), QStringList{"/apps/x"});
}

TEST_F(StartMenuDragTest, NodeMovesIntoAFolder) {
    // The third child dragged onto the fifth, a subfolder: it ends that subfolder, which is the
    // fourth child once the third has gone.
    setForest({folder("Top", {leaf("/a"), leaf("/b"), leaf("/c"), leaf("/d"), folder("Sub", {leaf("/e")})})});
    setFavorites({"/c", "/z"});
    DragScene s = scene();
    s.flyoutRows = {{DragRow::folderApp("/c", {0}, 2, QRectF(300, 0, 300, 30), 70),
                     DragRow::subfolder({0, 4}, QRectF(300, 30, 300, 30), 71)}};
    EXPECT_TRUE(finishFavNodeDrag(store, s, s.flyoutRows[0][0], QPointF(400, 45)));
    EXPECT_EQ(forest(), (Forest{folder("Top", {leaf("/a"), leaf("/b"), leaf("/d"),
                                               folder("Sub", {leaf("/e"), leaf("/c")})})}));
    EXPECT_EQ(favorites(), QStringList{"/z"}) << "a filed application leaves the favourites";

    // A leaf moved into a folder that names the same application merges with it.
    setForest({folder("Top", {leaf("/a"), folder("Sub", {leaf("/a")})})});
    s.flyoutRows = {{DragRow::folderApp("/a", {0}, 0, QRectF(300, 0, 300, 30), 70),
                     DragRow::subfolder({0, 1}, QRectF(300, 30, 300, 30), 71)}};
    EXPECT_TRUE(finishFavNodeDrag(store, s, s.flyoutRows[0][0], QPointF(400, 45)));
    EXPECT_EQ(forest(), (Forest{folder("Top", {folder("Sub", {leaf("/a")})})}));

    // A top-level folder onto a later top-level folder.
    setForest({folder("A", {leaf("/x")}), folder("B")});
    EXPECT_TRUE(finishFavNodeDrag(store, scene(), rowById(scene(), folder0), centreOf(menuRow(3))));
    EXPECT_EQ(forest(), (Forest{folder("B", {folder("A", {leaf("/x")})})}));
}

TEST_F(StartMenuDragTest, NodeDroppedOnTheMenuLeavesItsFolder) {
    setFavorites({"/apps/a"});
    setForest({folder("F0"), folder("F1", {folder("S"), leaf("/apps/c"), folder("T")})});
    const DragScene s = scene();
    EXPECT_TRUE(finishFavNodeDrag(store, s, rowById(s, app11), centreOf(menuRow(4))));
    EXPECT_EQ(favorites(), (QStringList{"/apps/a", "/apps/c"}));
    EXPECT_EQ(forest(), (Forest{folder("F0"), folder("F1", {folder("S"), folder("T")})}));

    // A subfolder dropped there becomes the last top-level folder.
    setForest({folder("F0"), folder("F1", {folder("S", {leaf("/q")}), leaf("/apps/c"), folder("T")})});
    EXPECT_TRUE(finishFavNodeDrag(store, s, rowById(s, sub10), centreOf(menuRow(0))));
    EXPECT_EQ(forest(), (Forest{folder("F0"), folder("F1", {leaf("/apps/c"), folder("T")}),
                                folder("S", {leaf("/q")})}));

    // Already a favourite: the leaf leaves the folder and the favourites stay as they were.
    setForest({folder("F0"), folder("F1", {folder("S"), leaf("/apps/a"), folder("T")})});
    EXPECT_TRUE(finishFavNodeDrag(store, s, DragRow::folderApp("/apps/a", {1}, 1, flyoutRow(1), app11),
                                  centreOf(menuRow(4))));
    EXPECT_EQ(favorites(), (QStringList{"/apps/a", "/apps/c"}));
}

TEST_F(StartMenuDragTest, NodeReorderedAmongItsSiblings) {
    const Forest start{folder("F0"), folder("F1", {folder("S"), leaf("/apps/c"), folder("T")})};
    const DragScene s = scene();
    struct Case {
        const char* what;
        quintptr dragged;
        QPointF drop;
        Forest expected;
    };
    const Case cases[] = {
        {"application released outside, at the top",
         app11,
         QPointF(900, 0),
         {folder("F0"), folder("F1", {leaf("/apps/c"), folder("S"), folder("T")})}},
        {"application over its flyout below every row",
         app11,
         QPointF(450, 170),
         {folder("F0"), folder("F1", {folder("S"), folder("T"), leaf("/apps/c")})}},
        {"subfolder onto itself", sub12, centreOf(flyoutRow(2)), start},
        {"top-level folder onto the menu above the favourites",
         folder1,
         QPointF(10, 1),
         {folder("F1", {folder("S"), leaf("/apps/c"), folder("T")}), folder("F0")}},
        {"folder onto a subfolder inside it, low", folder1, QPointF(450, 80), start},
    };
    for (const Case& c : cases) {
        setForest(start);
        EXPECT_TRUE(finishFavNodeDrag(store, s, rowById(s, c.dragged), c.drop)) << c.what;
        EXPECT_EQ(forest(), c.expected) << c.what;
    }
}

TEST_F(StartMenuDragTest, StaleNodesChangeNothing) {
    const Forest start{folder("F0"), folder("F1")};
    setForest(start);
    setFavorites({"/apps/a"});
    const DragScene s = scene();
    // The flyout's rows describe children the folder no longer has.
    EXPECT_FALSE(finishFavNodeDrag(store, s, rowById(s, app11), centreOf(menuRow(2))));
    EXPECT_FALSE(finishFavNodeDrag(store, s, rowById(s, app11), centreOf(menuRow(4))));
    EXPECT_FALSE(finishFavNodeDrag(store, s, DragRow::subfolder({7, 0}, {}, 90), QPointF(900, 900)));
    EXPECT_EQ(forest(), start);
    EXPECT_EQ(favorites(), QStringList{"/apps/a"});
}

} // namespace
} // namespace tovrika::startmenu::test
