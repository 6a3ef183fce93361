// Dragging real rows of the start menu and its flyouts with mouse events, offscreen.
#include "StartMenuViewFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tovrika::startmenu::test {
namespace {

class StartMenuDragViewTest : public StartMenuViewFixture {
protected:
    static void send(QWidget* w, QEvent::Type type, const QPointF& global, Qt::MouseButton button,
                     Qt::MouseButtons buttons) {
        QMouseEvent e(type, w->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static QPointF centre(const QWidget* w) {
        return QPointF(w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)));
    }
    // Presses the row at its centre and moves the pointer through `path` with the button held.
    static void pressAndMove(StartRowButton* row, const QList<QPointF>& path) {
        send(row, QEvent::MouseButtonPress, centre(row), Qt::LeftButton, Qt::LeftButton);
        for (const QPointF& p : path)
            send(row, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    // Counts the row's clicks.
    static std::shared_ptr<int> clickCounter(StartRowButton* row) {
        auto n = std::make_shared<int>(0);
        QObject::connect(row, &QPushButton::clicked, row, [n] { ++*n; });
        return n;
    }
    static void release(StartRowButton* row, const QPointF& at) {
        send(row, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    QStringList favoriteTitles() {
        QStringList out;
        for (StartRowButton* r : menu->favoriteRows())
            out << r->text();
        return out;
    }
    Forest storedForest() const {
        return world.defaults->value(world.defaults->applicationDomain(), keys::folders).toList();
    }
    static QStringList childApps(const QVariant& folder) {
        QStringList out;
        for (const QVariant& c : folder.toMap().value("children").toList())
            out << (c.toMap().contains("app") ? c.toMap().value("app").toString()
                                              : "folder:" + c.toMap().value("name").toString());
        return out;
    }
};

TEST_F(StartMenuDragViewTest, FavoriteRowsReorderLiveAndTheAbsentFavoriteKeepsItsSlot) {
    const QString a = addApp("a", "Alpha"), b = addApp("b", "Beta"), c = addApp("c", "Gamma");
    const QString away = "/media/unmounted/Away.desktop"; // not shown while its volume is gone
    setFavorites({a, away, b, c});
    StartMenu& m = open();
    StartMenuWindow* panel = m.panel();
    ASSERT_EQ(favoriteTitles(), (QStringList{"Alpha", "Beta", "Gamma"}));
    StartRowButton* gamma = m.favoriteRows()[2];
    StartRowButton* alpha = m.favoriteRows()[0];
    const auto clicks = clickCounter(gamma);

    // Upwards past Beta: the rows change places while the button is still held.
    const QPointF overBeta = centre(m.favoriteRows()[1]) - QPointF(0, 4);
    pressAndMove(gamma, {centre(gamma) - QPointF(0, 8), overBeta});
    EXPECT_TRUE(gamma->isDragging());
    EXPECT_EQ(favoriteTitles(), (QStringList{"Alpha", "Gamma", "Beta"}));
    EXPECT_EQ(storedFavorites(), (QStringList{a, away, b, c})) << "nothing is written before the drop";
    EXPECT_EQ(parts->drag.dragGhost(), nullptr) << "a favourite row moves itself, it is not pictured";
    // On past Alpha, the top of the list.
    const QPointF aboveAlpha(centre(alpha).x(), alpha->mapToGlobal(QPoint(0, 2)).y());
    send(gamma, QEvent::MouseMove, aboveAlpha, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(favoriteTitles(), (QStringList{"Gamma", "Alpha", "Beta"}));
    EXPECT_LT(gamma->mapToGlobal(QPoint(0, 0)).y(), alpha->mapToGlobal(QPoint(0, 0)).y())
        << "the layout follows at once";
    release(gamma, aboveAlpha);

    EXPECT_EQ(*clicks, 0) << "a drag is not a click";
    EXPECT_EQ(storedFavorites(), (QStringList{c, away, a, b})) << "the absent favourite keeps its slot";
    EXPECT_EQ(m.panel(), panel) << "a plain reorder does not rebuild the menu";
    EXPECT_EQ(favoriteTitles(), (QStringList{"Gamma", "Alpha", "Beta"}));
}

TEST_F(StartMenuDragViewTest, EscapeCancelsAFavoriteDragAndPutsTheRowsBack) {
    const QString a = addApp("a", "Alpha"), b = addApp("b", "Beta");
    setFavorites({a, b});
    StartMenu& m = open();
    StartRowButton* beta = m.favoriteRows()[1];
    const auto clicks = clickCounter(beta);
    pressAndMove(beta, {centre(m.favoriteRows()[0]) - QPointF(0, 6)});
    ASSERT_EQ(favoriteTitles(), (QStringList{"Beta", "Alpha"}));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m.panel(), &esc);
    EXPECT_TRUE(m.isVisible()) << "Escape during a drag ends the drag, not the menu";
    EXPECT_EQ(favoriteTitles(), (QStringList{"Alpha", "Beta"}));
    release(beta, centre(m.favoriteRows()[0]));
    EXPECT_EQ(*clicks, 0);
    EXPECT_EQ(storedFavorites(), (QStringList{a, b}));
}

TEST_F(StartMenuDragViewTest, AnAllProgramsAppDroppedOnAFolderRowIsFiledThere) {
    const QString a = addApp("a", "Alpha");
    addApp("b", "Beta");
    setFavorites({a});
    setForest({makeFolder("Work", "folder.fill", {makeLeaf(a)}), makeFolder("Games")});
    StartMenu& m = open();
    parts->flyouts.allProgramsRowClicked(menuRow("All programs"));
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    StartRowButton* row = rowTitled(m.flyoutStack()[0]->rows, "Alpha");
    ASSERT_TRUE(row);
    StartRowButton* games = menuRow("Games");
    StartRowButton* work = menuRow("Work");

    // Released outside the menu and the flyout: nothing changes and nothing is rebuilt.
    const QPointF far(1700, 300);
    pressAndMove(row, {centre(row) + QPointF(10, 0), far});
    ASSERT_TRUE(parts->drag.dragGhost());
    EXPECT_TRUE(parts->drag.dragGhost()->isVisible());
    EXPECT_EQ(parts->drag.dragGhost()->size(), row->size());
    EXPECT_EQ(QPointF(parts->drag.dragGhost()->pos()), far - QPointF(14, row->height() / 2));
    release(row, far);
    EXPECT_EQ(parts->drag.dragGhost(), nullptr);
    EXPECT_EQ(m.flyoutStack().size(), 1u);
    EXPECT_EQ(childApps(storedForest().value(0)), QStringList{a});

    pressAndMove(row, {centre(row) + QPointF(10, 0), centre(games)});
    EXPECT_TRUE(games->dropHighlight);
    EXPECT_FALSE(work->dropHighlight);
    EXPECT_EQ(QPointF(parts->drag.dragGhost()->pos()), centre(games) - QPointF(14, row->height() / 2));
    release(row, centre(games));

    const Forest forest = storedForest();
    EXPECT_EQ(childApps(forest.value(1)), QStringList{a});
    EXPECT_EQ(childApps(forest.value(0)), QStringList{}) << "it leaves the folder that held it";
    EXPECT_EQ(storedFavorites(), QStringList{}) << "and the favourites";
    EXPECT_TRUE(m.flyoutStack().empty()) << "the menu was rebuilt";
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(menuRow("Games")->dropHighlight);
}

TEST_F(StartMenuDragViewTest, AFolderRowDroppedOnAnotherFolderMovesIntoIt) {
    setForest({makeFolder("Work", "folder.fill", {makeFolder("Sub")}), makeFolder("Games")});
    StartMenu& m = open();
    parts->flyouts.favFolderClicked(menuRow("Work"));
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    StartRowButton* work = menuRow("Work");
    StartRowButton* games = menuRow("Games");
    StartRowButton* sub = rowTitled(m.flyoutStack()[0]->rows, "Sub");
    ASSERT_TRUE(sub);

    // Over its own row a folder finds no target; over another folder that one lights up.
    pressAndMove(work, {centre(work) + QPointF(0, 7)});
    EXPECT_TRUE(work->isDragging());
    EXPECT_FALSE(work->dropHighlight);
    ASSERT_TRUE(parts->drag.dragGhost());
    send(work, QEvent::MouseMove, centre(sub), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(sub->dropHighlight) << "never into a folder inside itself";
    send(work, QEvent::MouseMove, centre(games), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(games->dropHighlight);
    EXPECT_FALSE(sub->dropHighlight);
    release(work, centre(games));

    const Forest forest = storedForest();
    ASSERT_EQ(forest.size(), 1) << "Games moved up one place when Work left before it";
    EXPECT_EQ(forest[0].toMap().value("name"), "Games");
    EXPECT_EQ(childApps(forest[0]), QStringList{"folder:Work"});
    EXPECT_EQ(childApps(forest[0].toMap().value("children").toList().value(0)), QStringList{"folder:Sub"});
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(menuRow("Games"));
    EXPECT_FALSE(menuRow("Work")) << "the rebuilt menu shows the new tree";
}

TEST_F(StartMenuDragViewTest, OnlyAMovePastFivePointsStartsADrag) {
    const QString a = addApp("a", "Alpha"), b = addApp("b", "Beta");
    const struct {
        QPointF move;
        bool drags;
    } cases[] = {{{5, 5}, false}, {{-5, 0}, false}, {{6, 0}, true}, {{0, -6}, true}};
    for (const auto& t : cases) {
        setFavorites({a, b});
        StartMenu& m = open();
        StartRowButton* row = m.favoriteRows()[0];
        const auto clicks = clickCounter(row);
        const QPointF at = centre(row) + t.move;
        pressAndMove(row, {at});
        EXPECT_EQ(row->isDragging(), t.drags) << t.move.x() << "," << t.move.y();
        release(row, at);
        EXPECT_EQ(*clicks, t.drags ? 0 : 1) << t.move.x() << "," << t.move.y();
        EXPECT_EQ(storedFavorites(), (QStringList{a, b}));
        menu->destroyStartMenu();
    }
}

} // namespace
} // namespace tovrika::startmenu::test
