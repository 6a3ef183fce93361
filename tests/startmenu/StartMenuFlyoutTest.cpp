// Flyouts, the item and folder menus and the action rows of the start menu, offscreen.
#include "StartMenuViewFixture.h"
#include "keyboard/EventSynthesizer.h"

#include <QMenu>
#include <QMouseEvent>

namespace tovrika::startmenu::test {
namespace {

class StartMenuFlyoutTest : public StartMenuViewFixture {
protected:
    QStringList actionTitles(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    QAction* action(QMenu* menu, const QString& title) {
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
        return nullptr;
    }
    // Nested favourite folders L0 > L1 > ... , each holding the next as its only child.
    QVariantMap nested(int depth) {
        QVariantMap node = makeFolder(QString("L%1").arg(depth - 1));
        for (int i = depth - 2; i >= 0; --i)
            node = makeFolder(QString("L%1").arg(i), "folder.fill", {node});
        return node;
    }
};

TEST_F(StartMenuFlyoutTest, AllProgramsTogglesWithItsMarkAndStandsBesideTheMenu) {
    addApp("b", "beta");
    addApp("a", "Alpha");
    StartMenu& m = open();
    StartRowButton* all = menuRow("All programs");
    parts->flyouts.allProgramsRowClicked(all);
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    EXPECT_EQ(all->text(), "All programs   ▾");
    const auto& level = *m.flyoutStack()[0];
    EXPECT_EQ(level.owner, "apps");
    ASSERT_EQ(level.rows.size(), 2);
    EXPECT_EQ(level.rows[0]->text(), "Alpha");
    EXPECT_EQ(level.rows[1]->text(), "beta");
    const QRectF menuFrame = frameOf(m.panel());
    const QRectF f = frameOf(level.panel.get());
    EXPECT_EQ(f.x(), menuFrame.x() + menuFrame.width() + 6);
    EXPECT_EQ(f.width(), 320);
    EXPECT_EQ(f.height(), 2 * 30 + 12);
    const QRectF owner = frameOf(all);
    EXPECT_EQ(f.y(), owner.y()) << "top level with the owner row's top";

    parts->flyouts.allProgramsRowClicked(all);
    EXPECT_TRUE(m.flyoutStack().empty());
    EXPECT_EQ(all->text(), "All programs   ▸");
    // Closing the start menu closes every flyout.
    parts->flyouts.allProgramsRowClicked(all);
    m.closeStartMenu();
    EXPECT_TRUE(m.flyoutStack().empty());
}

TEST_F(StartMenuFlyoutTest, CascadingLevelsStayOnTheScreenAndTurnLeftAtTheEdge) {
    setForest({nested(6), makeFolder("Other")});
    StartMenu& m = open();
    parts->flyouts.favFolderClicked(menuRow("L0"));
    for (int depth = 1; depth < 6; ++depth) {
        ASSERT_EQ(m.flyoutStack().size(), size_t(depth));
        StartRowButton* next = rowTitled(m.flyoutStack().back()->rows, QString("L%1").arg(depth));
        ASSERT_TRUE(next) << depth;
        EXPECT_EQ(next->text(), QString("L%1   ▸").arg(depth)) << "favourite folders keep their mark";
        parts->flyouts.favFolderClicked(next);
    }
    ASSERT_EQ(m.flyoutStack().size(), 6u);
    QList<double> xs;
    for (const auto& level : m.flyoutStack()) {
        const QRectF f = frameOf(level->panel.get());
        xs << f.x();
        EXPECT_GE(f.x(), 0);
        EXPECT_LE(f.x() + f.width(), 1920) << "level at " << f.x();
        EXPECT_LE(f.bottom(), 1040 - 8);
    }
    // 334, 652, 970, 1288 to the right; the fifth has no room there and goes left of its owner,
    // and the sixth keeps going left.
    EXPECT_EQ(xs.mid(0, 4), (QList<double>{334, 652, 970, 1288}));
    EXPECT_FALSE(m.flyoutStack()[3]->cascadesLeft);
    EXPECT_TRUE(m.flyoutStack()[4]->cascadesLeft);
    EXPECT_EQ(xs[4], 1288 + 8 - 6 - 320);
    EXPECT_TRUE(m.flyoutStack()[5]->cascadesLeft);
    EXPECT_EQ(xs[5], xs[4] + 8 - 6 - 320);

    // A folder row of level 1 replaces every deeper level; the owner's own row closes its flyout.
    StartRowButton* l1 = rowTitled(m.flyoutStack()[0]->rows, "L1");
    parts->flyouts.favFolderClicked(l1);
    EXPECT_EQ(m.flyoutStack().size(), 1u) << "clicking the open folder's row closes it and deeper ones";
    parts->flyouts.favFolderClicked(l1);
    EXPECT_EQ(m.flyoutStack().size(), 2u);
    // A folder row of the start menu itself closes all flyouts before opening its own.
    parts->flyouts.favFolderClicked(menuRow("Other"));
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    EXPECT_EQ(m.flyoutStack()[0]->owner, "favfolder:1");
    EXPECT_EQ(frameOf(m.flyoutStack()[0]->panel.get()).height(), 12) << "an empty folder";
}

// The pointer moving over a row of a menu window, as the window system reports it.
void movePointerOver(QWidget* row, Qt::MouseButtons held = Qt::NoButton) {
    const QPointF local = QRectF(row->rect()).center();
    QMouseEvent e(QEvent::MouseMove, local, row->mapToGlobal(local), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(row, &e);
}

TEST_F(StartMenuFlyoutTest, RestingOnAFolderRowOpensItsFlyout) {
    addApp("a", "Alpha");
    setForest({nested(2), makeFolder("Other")});
    StartMenu& m = open();
    StartRowButton* run = menuRow("Run");
    ASSERT_TRUE(run);
    const double delay = StartMenu::flyoutHoverDelay;
    struct Case {
        QString row, owner;
    };
    for (const Case& c :
         {Case{"All programs", "apps"}, Case{"L0", "favfolder:0"}, Case{"Other", "favfolder:1"}}) {
        SCOPED_TRACE(c.row.toStdString());
        StartRowButton* row = menuRow(c.row);
        ASSERT_TRUE(row);
        movePointerOver(row);
        scheduler().advance(delay - 0.05);
        movePointerOver(row); // moving on the same row keeps the wait going
        EXPECT_TRUE(m.flyoutStack().empty()) << "not before the delay";
        scheduler().advance(0.06);
        ASSERT_EQ(m.flyoutStack().size(), 1u);
        EXPECT_EQ(m.flyoutStack()[0]->owner, c.owner);
        // Resting on a row without a flyout closes nothing; a click closes, and resting on does
        // not open it again.
        movePointerOver(run);
        scheduler().advance(1);
        movePointerOver(row);
        scheduler().advance(1);
        ASSERT_EQ(m.flyoutStack().size(), 1u) << "resting never closes the open flyout";
        row->click();
        EXPECT_TRUE(m.flyoutStack().empty());
        movePointerOver(row);
        scheduler().advance(1);
        EXPECT_TRUE(m.flyoutStack().empty());
        movePointerOver(run);
    }

    // Leaving the row before the delay, or holding a button (a drag), opens nothing.
    StartRowButton* all = menuRow("All programs");
    movePointerOver(all);
    scheduler().advance(delay / 2);
    movePointerOver(run);
    scheduler().advance(1);
    EXPECT_TRUE(m.flyoutStack().empty());
    movePointerOver(all, Qt::LeftButton);
    scheduler().advance(1);
    EXPECT_TRUE(m.flyoutStack().empty());

    // A folder row inside a flyout opens the next level; closing the menu drops a pending wait.
    movePointerOver(menuRow("L0"));
    scheduler().advance(delay + 0.01);
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    StartRowButton* l1 = rowTitled(m.flyoutStack()[0]->rows, "L1");
    ASSERT_TRUE(l1);
    movePointerOver(l1);
    scheduler().advance(delay + 0.01);
    ASSERT_EQ(m.flyoutStack().size(), 2u);
    EXPECT_EQ(m.flyoutStack()[1]->owner, "favfolder:0/0");
    movePointerOver(all);
    m.closeStartMenu();
    scheduler().advance(1);
    EXPECT_TRUE(m.flyoutStack().empty());
    EXPECT_FALSE(m.isVisible());
}

TEST_F(StartMenuFlyoutTest, HomeFolderListsDirectoriesFirstAndCapsLongListings) {
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/zeta");
    QDir().mkpath(home + "/Alpha");
    QDir().mkpath(home + "/Tool.app");
    for (const char* f : {"b.txt", "A.txt", ".hidden"}) {
        QFile file(home + "/" + f);
        file.open(QIODevice::WriteOnly);
    }
    StartMenu& m = open();
    StartRowButton* homeRow = menuRow(QFileInfo(home).fileName());
    ASSERT_TRUE(homeRow);
    parts->flyouts.startFolderRowClicked(homeRow);
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    EXPECT_EQ(homeRow->text(), QFileInfo(home).fileName() + "   ▾");
    QStringList titles;
    for (const auto& r : m.flyoutStack()[0]->rows)
        titles << r->text();
    // The home folder also holds the test's temporary folders (.config and the like are hidden).
    const int alpha = titles.indexOf("Alpha   ▸");
    const int zeta = titles.indexOf("zeta   ▸");
    const int a = titles.indexOf("A.txt"), b = titles.indexOf("b.txt"), tool = titles.indexOf("Tool");
    EXPECT_TRUE(alpha >= 0 && zeta > alpha);
    EXPECT_TRUE(a > zeta && b > a && tool > b) << titles.join(',').toStdString();
    EXPECT_FALSE(titles.contains(".hidden"));

    // A subdirectory opens the next level; a file row opens the file and closes the menu.
    StartRowButton* zetaRow = m.flyoutStack()[0]->rows[zeta];
    zetaRow->click();
    EXPECT_EQ(m.flyoutStack().size(), 2u);
    EXPECT_EQ(frameOf(m.flyoutStack()[1]->panel.get()).height(), 12);
    m.flyoutStack()[0]->rows[a]->click();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(world.workspace->openedFiles, QStringList{home + "/A.txt"});

    // A folder with very many entries lists the first ones, then a row for the rest.
    const QString big = home + "/big";
    QDir().mkpath(big);
    for (int i = 0; i < flyoutEntryCap + 50; ++i) {
        QFile file(QString("%1/f%2").arg(big).arg(i, 4, 10, QChar('0')));
        file.open(QIODevice::WriteOnly);
    }
    m.showAllApps();
    parts->flyouts.startFolderRowClicked(menuRow(QFileInfo(home).fileName()));
    StartRowButton* bigRow = rowTitled(m.flyoutStack()[0]->rows, "big");
    ASSERT_TRUE(bigRow);
    bigRow->click();
    ASSERT_EQ(m.flyoutStack().size(), 2u);
    const auto& rows = m.flyoutStack()[1]->rows;
    ASSERT_EQ(rows.size(), flyoutEntryCap + 1);
    EXPECT_EQ(rows.last()->text(), "50 more items…");
    const QRectF f = frameOf(m.flyoutStack()[1]->panel.get());
    EXPECT_EQ(f.height(), 1040 - 16) << "as tall as the room allows; the list scrolls";
    rows.last()->click();
    EXPECT_EQ(world.workspace->openedFiles.last(), big) << "the rest is one click away";
}

TEST_F(StartMenuFlyoutTest, FavouriteFolderListsChildrenInStoredOrder) {
    const QString mail = addApp("mail", "Mail");
    const QString notes = addApp("notes", "Notes");
    setForest({makeFolder("Work", "folder.fill",
                          {makeLeaf(notes), makeFolder("Music", "music.note"), makeLeaf(mail)})});
    StartMenu& m = open();
    parts->flyouts.favFolderClicked(menuRow("Work"));
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    const auto& rows = m.flyoutStack()[0]->rows;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->text(), "Notes");
    EXPECT_EQ(rows[1]->text(), "Music   ▸");
    EXPECT_EQ(rows[2]->text(), "Mail");
    EXPECT_EQ(rows[1]->bundlePath, "favfolder:0/1");
    EXPECT_EQ(rows[1]->favNodePath, (FavPath{0, 1}));
    EXPECT_EQ(rows[2]->favParentPath, FavPath{0});
    EXPECT_EQ(rows[2]->favChildIndex, 2);
    rows[2]->click();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(world.workspace->openedApplications.last().bundlePath, mail);
}

TEST_F(StartMenuFlyoutTest, ItemMenusOfApplicationsFoldersAndFiles) {
    const QString mail = addApp("mail", "Mail");
    const QString notes = addApp("notes", "Notes");
    setFavorites({mail});
    StartMenu& m = open();

    std::unique_ptr<QMenu> fav(parts->contextMenus.makeStartItemMenu(mail, true));
    EXPECT_EQ(actionTitles(fav.get()), (QStringList{"Remove from favorites", "Add to folder", "-",
                                                    "Open enclosing folder", "Copy path", "Get Info"}));
    // The rows carry these menus: a favourite row its application's, a home-folder row the folder's.
    std::unique_ptr<QMenu> viaRow(m.favoriteRows().first()->menuProvider());
    EXPECT_EQ(actionTitles(viaRow.get()).first(), "Remove from favorites");
    EXPECT_FALSE(menuRow("All programs")->menuProvider) << "\"All programs\" has no menu";
    std::unique_ptr<QMenu> other(parts->contextMenus.makeStartItemMenu(notes, true));
    EXPECT_EQ(actionTitles(other.get()).first(), "Add to favorites");
    QMenu* addTo = action(other.get(), "Add to folder")->menu();
    EXPECT_EQ(actionTitles(addTo), QStringList{"New folder…"}) << "no folders: no separator";

    setForest({makeFolder("A", "folder.fill", {makeFolder("B")}), makeFolder("C")});
    std::unique_ptr<QMenu> withFolders(parts->contextMenus.makeStartItemMenu(notes, true));
    EXPECT_EQ(actionTitles(action(withFolders.get(), "Add to folder")->menu()),
              (QStringList{"A", "   B", "C", "-", "New folder…"}));
    // Adding to a folder moves the application there and rebuilds the open menu.
    action(action(withFolders.get(), "Add to folder")->menu(), "   B")->trigger();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(childrenOf(favNode(parts->stage.store().favoriteFolders(), {0, 0}).value()).size(), 1);

    const QString dir = QDir::home().filePath("Documents");
    QDir().mkpath(dir);
    std::unique_ptr<QMenu> folder(parts->contextMenus.makeStartItemMenu(dir, false));
    EXPECT_EQ(actionTitles(folder.get()),
              (QStringList{"Open enclosing folder", "Copy path", "Get Info", "-", "New folder"}));
    std::unique_ptr<QMenu> gone(parts->contextMenus.makeStartItemMenu(dir + "/missing", false));
    EXPECT_EQ(actionTitles(gone.get()), (QStringList{"Open enclosing folder", "Copy path", "Get Info"}));

    // Copy path leaves the menu open; the other two close it first and ask the file manager.
    action(folder.get(), "Copy path")->trigger();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(pasteboard->string(), dir);
    action(folder.get(), "Get Info")->trigger();
    EXPECT_FALSE(m.isVisible());
    m.showAllApps();
    action(folder.get(), "Open enclosing folder")->trigger();
    EXPECT_FALSE(m.isVisible());
    const auto& requests = world.windowSystem.fileManager->requests;
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "showItemProperties");
    EXPECT_EQ(requests[1].method, "reveal");
    EXPECT_EQ(requests[1].paths, QStringList{dir});
    // "New folder" makes a real directory next to existing ones.
    QDir().mkpath(dir + "/New folder");
    action(folder.get(), "New folder")->trigger();
    EXPECT_TRUE(QFileInfo(dir + "/New folder 2").isDir());
}

TEST_F(StartMenuFlyoutTest, FolderMenuOffersTheFolderCommands) {
    const QString mail = addApp("mail", "Mail");
    setForest({makeFolder("Work", "folder.fill", {makeLeaf(mail)}), makeFolder("Play")});
    StartMenu& m = open();
    std::unique_ptr<QMenu> menu(parts->contextMenus.makeFolderContextMenu({0}));
    EXPECT_EQ(actionTitles(menu.get()), (QStringList{"Rename folder", "New subfolder…", "Create folder",
                                                     "Choose icon", "-", "Delete folder"}));
    EXPECT_EQ(action(menu.get(), "Create folder")->menu()->actions().size(), appCategories().size());
    QMenu* icons = action(menu.get(), "Choose icon")->menu();
    ASSERT_EQ(icons->actions().size(), folderIconChoices().size());
    EXPECT_EQ(icons->actions()[11]->data().toMap(),
              (QVariantMap{{"path", "0"}, {"symbol", folderIconChoices()[11]}}));
    icons->actions()[11]->trigger();
    EXPECT_EQ(favNode(parts->stage.store().favoriteFolders(), {0})->value("symbol").toString(),
              folderIconChoices()[11]);

    nameAnswer = "  Renamed  ";
    action(menu.get(), "Rename folder")->trigger();
    EXPECT_EQ(nodeName(*favNode(parts->stage.store().favoriteFolders(), {0})), "Renamed");
    EXPECT_TRUE(menuRow("Renamed")) << "the open menu was rebuilt";

    action(menu.get(), "Delete folder")->trigger();
    ASSERT_EQ(parts->stage.store().favoriteFolders().size(), 1);
    EXPECT_EQ(storedFavorites(), QStringList{mail}) << "its applications move to the favourites";
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.favoriteRows().size(), 1);
}

TEST_F(StartMenuFlyoutTest, SearchFilesTypesOnlyIntoTheFileManager) {
    auto launch = [&](qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        world.workspace->launch(a);
    };
    launch(10, "Editor");
    world.workspace->activate(10);

    // No file manager running: the home folder is asked for, and nothing is typed anywhere.
    StartMenu& m = open();
    parts->commands.startMenuSearch();
    EXPECT_FALSE(m.isVisible());
    ASSERT_EQ(world.windowSystem.fileManager->requests.size(), 1);
    EXPECT_EQ(world.windowSystem.fileManager->requests[0].method, "showFolder");
    scheduler().advance(1.0);
    EXPECT_TRUE(taps->posted.isEmpty());

    // A running file manager is brought forward and gets Control-F after 0.6 s, tagged.
    launch(20, "Files");
    fileManagerPid = 20;
    parts->commands.startMenuSearch();
    EXPECT_EQ(world.workspace->frontmostApplication()->pid, 20);
    scheduler().advance(0.5);
    EXPECT_TRUE(taps->posted.isEmpty());
    scheduler().advance(0.2);
    ASSERT_EQ(taps->posted.size(), 2);
    EXPECT_TRUE(taps->posted[0].isKeyDown());
    EXPECT_FALSE(taps->posted[1].isKeyDown());
    EXPECT_EQ(taps->posted[0].keyCode(), 3);
    EXPECT_EQ(taps->posted[0].flags(), platform::EventFlags::Control);
    EXPECT_EQ(taps->posted[0].sourceUserData(), EventSynthesizer::tag);

    // Another program in front by then: nothing is typed.
    taps->posted.clear();
    parts->commands.startMenuSearch();
    world.workspace->activate(10);
    scheduler().advance(1.0);
    EXPECT_TRUE(taps->posted.isEmpty());
}

TEST_F(StartMenuFlyoutTest, RunRowPassesTheCommandAsOneArgument) {
    StartMenu& m = open();
    // Quotes and backslashes reach the shell unchanged; white space around it is trimmed.
    runAnswer = QStringLiteral("  echo \"a b\" \\\"x '$HOME' ; ls  \n");
    parts->commands.startMenuRun();
    EXPECT_FALSE(m.isVisible());
    auto cmds = world.processes->commands();
    ASSERT_EQ(cmds.size(), 1);
    EXPECT_TRUE(cmds[0].detached);
    EXPECT_EQ(cmds[0].program, "/usr/bin/xterm");
    EXPECT_EQ(cmds[0].arguments, (QStringList{"-e", "/bin/bash", "-c", "eval \"$1\"; exec \"$0\"",
                                              "/bin/bash", "echo \"a b\" \\\"x '$HOME' ; ls"}));
    for (const std::optional<QString>& blank : {std::optional<QString>("   \n"), std::optional<QString>()}) {
        runAnswer = blank;
        parts->commands.startMenuRun();
    }
    EXPECT_EQ(world.processes->commands().size(), 1) << "blank or cancelled: no terminal";
    terminal.reset();
    runAnswer = "ls";
    parts->commands.startMenuRun();
    EXPECT_EQ(world.processes->commands().size(), 1) << "no terminal installed: nothing runs";
}

TEST_F(StartMenuFlyoutTest, PowerRowsConfirmThenAskTheSession) {
    StartMenu& m = open();
    auto& power = *world.windowSystem.power;
    parts->session.startLockScreen();
    EXPECT_EQ(power.requests, QStringList{"lock"}) << "locking needs no confirmation";
    powerAnswer = false;
    parts->session.startShutdown();
    EXPECT_EQ(power.requests, QStringList{"lock"});
    powerAnswer = true;
    parts->session.startLogOut();
    parts->session.startRestart();
    parts->session.startShutdown();
    EXPECT_EQ(power.requests, (QStringList{"lock", "logOut", "restart", "shutDown"}));
    EXPECT_EQ(powerQuestions,
              (QStringList{"Shut down the computer?|Shut down", "Log out?|Log out",
                           "Restart the computer?|Restart", "Shut down the computer?|Shut down"}));
    EXPECT_FALSE(m.isVisible());
    // The launcher and web-app rows close the menu and hand over.
    m.showAllApps();
    menuRow("Search apps")->click();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(launcherOpened, 1);
    m.showAllApps();
    menuRow("Create web app")->click();
    EXPECT_EQ(webAppsCreated, 1);
}

} // namespace
} // namespace tovrika::startmenu::test
