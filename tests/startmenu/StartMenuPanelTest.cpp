// The start menu panel offscreen: its sections, where it stands above the bar, the start-button
// pictures, the stars with their live rows, and the rules that close it.
#include "StartMenuViewFixture.h"
#include "api/AppLauncherControl.h"
#include "api/ShellActions.h"
#include "app/Settings.h"
#include "desktop/SleepBlocker.h"
#include "platform/sim/SimPowerManagement.h"
#include "startmenu/view/StartMenuArt.h"
#include "support/TableTranslator.h"
#include "taskbar/DrawnIcons.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tovrika::startmenu::test {
namespace {

class StartMenuPanelTest : public StartMenuViewFixture {};

// Turns the event loop until the window system has done what is waited for, or 30 s pass.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST_F(StartMenuPanelTest, SectionsInOrderWithFavouritesAndHomeFolders) {
    const QString mail = addApp("mail", "Mail", "Network;Email;");
    addApp("notes", "Notes");
    setFavorites({mail, "/nowhere/Gone.app"});
    setForest({makeFolder("Internet", "globe", {makeLeaf(mail)})});
    QDir().mkpath(QDir::home().filePath("Documents"));
    QDir().mkpath(QDir::home().filePath("Downloads"));

    StartMenu& m = open();
    ASSERT_TRUE(m.panel());
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(m.panel()->isVisible());
    const QString home = QFileInfo(QDir::homePath()).fileName();
    // A favourite that is neither scanned nor on disk is left out; the category folder shows
    // its translated name (English here).
    EXPECT_EQ(listTexts(m.panel()),
              (QStringList{"All programs   ▸", "-", "Internet   ▸", "Mail", "-", home + "   ▸",
                           "My Documents   ▸", "Downloads   ▸", "-", "[Search apps…|Search files…]", "-",
                           "Create web app from URL…", "Run…", "-", "Keep awake (lid closed)", "-",
                           "[Lock screen|Log out]", "-", "[Restart|Shut down]"}));
    EXPECT_EQ(m.favoriteRows().size(), 1);
    EXPECT_EQ(m.baseTitles().value("apps"), "All programs");
    EXPECT_EQ(m.baseTitles().value(QDir::homePath() + "/Documents"), "My Documents");
    auto* folder = menuRow("Internet");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->bundlePath, "favfolder:0");
    EXPECT_EQ(folder->favNodePath, FavPath{0});
    EXPECT_EQ(folder->favParentPath, FavPath{});
    // Stored favourites are not changed by leaving one out.
    EXPECT_EQ(storedFavorites(), (QStringList{mail, "/nowhere/Gone.app"}));
}

TEST_F(StartMenuPanelTest, WithoutFavouritesTheHomeFoldersFollowAllProgramsAfterOneSeparator) {
    StartMenu& m = open();
    const QStringList texts = listTexts(m.panel());
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.mid(0, 3),
              (QStringList{"All programs   ▸", "-", QFileInfo(QDir::homePath()).fileName() + "   ▸"}));
}

// Under the Russian table no label is cut: a line too narrow for two labels gives each its own.
TEST_F(StartMenuPanelTest, RussianLabelsShowWhole) {
    tovrika::test::TableTranslator russian(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts");
    ASSERT_TRUE(russian.loaded());
    tovrika::test::InstalledTranslator installed(russian);
    QDir().mkpath(QDir::home().filePath("Documents"));
    StartMenu& m = open();
    ASSERT_TRUE(m.panel());
    m.panel()->layout()->activate();
    const QStringList texts = listTexts(m.panel());
    EXPECT_TRUE(texts.contains("Поиск программ…")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("Заблокировать экран")) << texts.join(", ").toStdString();
    int rows = 0;
    for (StartRowButton* row : m.panel()->findChildren<StartRowButton*>()) {
        if (row->iconOnly || !row->isVisible()) continue;
        ++rows;
        EXPECT_GE(row->width(), row->wholeLabelWidth()) << row->text().toStdString();
    }
    EXPECT_GT(rows, 10);
    // Two short labels still share a line.
    EXPECT_TRUE(texts.contains("[Перезагрузить|Выключить]")) << texts.join(", ").toStdString();
}

TEST_F(StartMenuPanelTest, StandsEightPointsAboveTheClampedBarAndScrollsWhenTall) {
    struct Case {
        QVariant height;
        int apps;
        double bottom;
        bool capped;
    };
    // The sim screen is 1920 × 1080 with its visible frame from the top down to y 1040.
    for (const Case& c : {Case{QVariant(), 0, 1032, false}, Case{20, 0, 1044, false},
                          Case{100, 0, 1000, false}, Case{100, 60, 1000, true}}) {
        SCOPED_TRACE(c.height.toString().toStdString() + " " + std::to_string(c.apps));
        if (c.height.isValid())
            world.defaults->set("taskbarHeight", c.height);
        else
            world.defaults->remove(world.defaults->applicationDomain(), "taskbarHeight");
        QStringList favs;
        for (int i = 0; i < c.apps; ++i)
            favs << addApp(QString("app%1").arg(i), QString("App %1").arg(i, 2, 10, QChar('0')));
        setFavorites(favs);
        menu.reset();
        StartMenu& m = open();
        const QRectF f = frameOf(m.panel());
        EXPECT_EQ(f.x(), 8);
        EXPECT_EQ(f.y() + f.height(), c.bottom);
        EXPECT_EQ(f.width(), 320);
        const double visibleTop = 0;
        const double room = (c.bottom + 8) - visibleTop - 16; // bar top − visible top − 16
        if (c.capped) {
            EXPECT_EQ(f.height(), room);
            EXPECT_GT(m.panel()->scrollArea()->verticalScrollBar()->maximum(), 0);
        } else {
            EXPECT_EQ(f.height(), m.panel()->contentHeight());
            EXPECT_LT(f.height(), room);
        }
        m.closeStartMenu();
    }
}

// A primary screen right of and lower than a second one: the menu and its flyout stand on the
// primary, above its bar.
TEST_F(StartMenuPanelTest, OpensOnAPrimaryAwayFromTheOrigin) {
    addApp("mail", "Mail");
    world.windowSystem.screens->setScreens(
        {platform::Screen{"primary", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         platform::Screen{"second", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    StartMenu& m = open();
    const QRectF f = frameOf(m.panel());
    EXPECT_EQ(f.x(), 1288);
    EXPECT_EQ(f.bottom(), 1280 - 40 - 8);
    EXPECT_EQ(f.height(), m.panel()->contentHeight());
    StartRowButton* all = menuRow("All programs");
    parts->flyouts.allProgramsRowClicked(all);
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    const QRectF fly = frameOf(m.flyoutStack()[0]->panel.get());
    EXPECT_EQ(fly.x(), 1288 + 320 + 6);
    EXPECT_EQ(fly.y(), frameOf(all).y());
    // A press on the second screen is outside every window: it closes the menu.
    auto& pointer = *world.windowSystem.pointer;
    pointer.press(0, f.center());
    EXPECT_TRUE(m.isVisible());
    pointer.press(0, QPointF(640, 500));
    EXPECT_FALSE(m.isVisible());
}

TEST_F(StartMenuPanelTest, ToggleClosesAndEveryOpeningBuildsAnew) {
    const QString mail = addApp("mail", "Mail");
    StartMenu& m = open();
    StartMenuWindow* first = m.panel();
    EXPECT_EQ(m.favoriteRows().size(), 0);
    m.showAllApps();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(m.panel(), first) << "closing keeps the built panel";
    EXPECT_FALSE(first->isVisible());
    setFavorites({mail});
    m.refreshStartMenu(); // closed: nothing happens
    EXPECT_EQ(m.panel(), first);
    m.showAllApps();
    EXPECT_NE(m.panel(), first);
    EXPECT_EQ(m.favoriteRows().size(), 1);

    // While open, a refresh rebuilds in place: same bottom edge and left side, the new height.
    const QRectF before = frameOf(m.panel());
    setFavorites({});
    m.refreshStartMenu();
    const QRectF after = frameOf(m.panel());
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(after.bottomLeft(), before.bottomLeft());
    EXPECT_EQ(after.height(), before.height() - 30 - 1) << "one row and the section's separator fewer";

    m.destroyStartMenu();
    EXPECT_FALSE(m.panel());
    EXPECT_FALSE(m.isVisible());
}

// The bar answers for the menu: its start button looks pressed while the menu is open, and a press
// on the button is left to the button's own toggle instead of closing the menu first.
TEST_F(StartMenuPanelTest, TheStartButtonLooksPressedWhileOpenAndItsPressIsLeftToIt) {
    auto press = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    QWidget button; // where the bar shows its start button
    button.setGeometry(0, 1040, 48, 40);
    button.show();
    StartMenu& m = open();
    EXPECT_TRUE(bar.pressed);
    bar.startButton = m.globalFrame(&button);
    press(&button);
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(bar.pressed);
    // Without a start button on the bar the same press is an outside press.
    bar.startButton.reset();
    press(&button);
    EXPECT_FALSE(m.isVisible());
    EXPECT_FALSE(bar.pressed);
}

TEST_F(StartMenuPanelTest, ClosingRules) {
    StartMenu& m = open();
    // A press inside the menu keeps it open; a press on another window of the program closes it.
    auto press = [](QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    press(m.panel()->rows.first());
    EXPECT_TRUE(m.isVisible());
    QWidget other;
    other.setGeometry(900, 100, 200, 200);
    other.show();
    press(&other);
    EXPECT_FALSE(m.isVisible());

    // Escape closes and is swallowed.
    m.showAllApps();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(&other, &esc) == false || !m.isVisible());
    EXPECT_FALSE(m.isVisible());

    // A press in another program (outside every window of this one) closes it; one inside the
    // menu does not.
    m.showAllApps();
    auto& pointer = *world.windowSystem.pointer;
    const QRectF f = frameOf(m.panel());
    pointer.press(0, f.center());
    pointer.release(0, f.center());
    EXPECT_TRUE(m.isVisible());
    pointer.press(1, QPointF(1500, 380));
    EXPECT_FALSE(m.isVisible());
    // Closed, the monitors are gone: further presses change nothing.
    pointer.press(0, QPointF(1500, 380));
    EXPECT_FALSE(m.isVisible());
}

// The menu never takes the focus: with no window of the program active it holds the keyboard, so
// that Escape reaches it, and lets go while a window of the program is active or once it closes.
TEST_F(StartMenuPanelTest, HoldsTheKeyboardOnlyWhileNoWindowOfTheProgramIsActive) {
    ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
    StartMenu& m = open();
    EXPECT_EQ(QWidget::keyboardGrabber(), m.panel());
    // The keys the menu holds come to it: Escape closes and lets go.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(m.panel(), &esc));
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

    m.showAllApps();
    ASSERT_EQ(QWidget::keyboardGrabber(), m.panel());
    // Command-Escape is the menu's hotkey, whose own toggle closes it: it must not close it first.
    QKeyEvent hotkey(QEvent::KeyPress, Qt::Key_Escape, Qt::MetaModifier);
    QApplication::sendEvent(m.panel(), &hotkey);
    EXPECT_TRUE(m.isVisible());

    // A dialog of the program comes up over the open menu: it gets its keys.
    auto dialog = std::make_unique<QWidget>();
    dialog->setGeometry(900, 300, 200, 100);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    dialog.reset();
    EXPECT_TRUE(waitUntil([&] { return QWidget::keyboardGrabber() == m.panel(); }))
        << "the dialog went, the menu holds the keys again";
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
    m.destroyStartMenu();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// A right click on a row opens its context menu over the open menu. While it is open the keys
// the menu holds go to it (Down picks an entry, Escape closes it alone); then the start menu holds
// them again, and the next Escape closes it. Keys and clicks come through the window system.
TEST_F(StartMenuPanelTest, ARowsContextMenuTakesTheKeysWhileItIsOpen) {
    const QString mail = addApp("mail", "Mail", "Network;Email;");
    setFavorites({mail});
    StartMenu& m = open();
    ASSERT_EQ(QWidget::keyboardGrabber(), m.panel());
    StartRowButton* row = menuRow("Mail");
    ASSERT_TRUE(row);
    QWindow* window = m.panel()->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, {}, row->mapTo(m.panel(), row->rect().center()));
    auto* context = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(context) << "no context menu";
    ASSERT_FALSE(context->actions().isEmpty());
    EXPECT_EQ(context->actions().first()->text(), "Remove from favorites");
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(context->activeAction(), context->actions().first()) << "Down reached the context menu";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape closed the context menu";
    EXPECT_TRUE(m.isVisible()) << "and left the start menu open";
    ASSERT_TRUE(waitUntil([&] { return QWidget::keyboardGrabber() == m.panel(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(m.isVisible());
}

TEST_F(StartMenuPanelTest, HoverFollowsThePointerAndScrollingClearsIt) {
    StartMenu& m = open();
    StartRowButton* all = menuRow("All programs");
    StartRowButton* run = menuRow("Run");
    ASSERT_TRUE(all && run);
    m.panel()->hoverAt(run->mapToGlobal(run->rect().center()));
    EXPECT_TRUE(run->hovering);
    EXPECT_FALSE(all->hovering);
    m.panel()->hoverAt(all->mapToGlobal(all->rect().center()));
    EXPECT_FALSE(run->hovering);
    EXPECT_TRUE(all->hovering);
    // The margin beside the rows highlights nothing.
    m.panel()->hoverAt(m.panel()->mapToGlobal(QPoint(2, 2)));
    EXPECT_FALSE(all->hovering);
    m.panel()->hoverAt(all->mapToGlobal(all->rect().center()));
    m.closeStartMenu();
    EXPECT_FALSE(all->hovering) << "closing clears the highlight";
}

TEST_F(StartMenuPanelTest, StartIconStyles) {
    const QImage builtIn = TaskbarPanel::startIcon();
    const QImage brand = TaskbarPanel::brandStartIcon();
    QTemporaryDir dir;
    const QString png = dir.filePath("logo.png");
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    struct Case {
        QVariant style;
        QVariant custom;
        QString expect; // "builtin", "brand", "custom"
    };
    for (const Case& c :
         {Case{QVariant(), QVariant(), "builtin"}, Case{"tk", QVariant(), "brand"},
          Case{"custom", QVariant(""), "builtin"}, Case{"custom", dir.filePath("none.png"), "builtin"},
          Case{"custom", png, "custom"}, Case{"unknown", QVariant(), "builtin"},
          Case{"cloud", QVariant(), "builtin"}, Case{"apple", QVariant(), "builtin"}}) {
        SCOPED_TRACE(c.style.toString().toStdString() + " " + c.custom.toString().toStdString());
        auto& d = *world.defaults;
        if (c.style.isValid())
            d.set("startIconStyle", c.style);
        else
            d.remove(d.applicationDomain(), "startIconStyle");
        if (c.custom.isValid())
            d.set("startCustomIconPath", c.custom);
        else
            d.remove(d.applicationDomain(), "startCustomIconPath");
        const QImage got = currentStartIcon(settings, builtIn, brand);
        ASSERT_FALSE(got.isNull());
        if (c.expect == "builtin") {
            EXPECT_EQ(got, builtIn);
        }
        if (c.expect == "brand") {
            EXPECT_EQ(got, brand);
        }
        if (c.expect == "custom") {
            EXPECT_EQ(got.deviceIndependentSize(), QSizeF(24, 24));
            EXPECT_EQ(got.pixelColor(10, 10), QColor(Qt::red));
        }
    }
    // The built-in picture: four tiles with a 2.5-point gap (a 20-point picture has 8.75-point tiles).
    QImage twenty(40, 40, QImage::Format_ARGB32_Premultiplied);
    twenty.fill(Qt::transparent);
    twenty.setDevicePixelRatio(2);
    {
        QPainter p(&twenty);
        drawn::paintStartIcon(p, QRectF(0, 0, 20, 20));
    }
    auto tile = [](const QColor& c) {
        return c.alpha() == 255 && std::abs(c.red() - 26) <= 1 && std::abs(c.green() - 158) <= 1 &&
               c.blue() == 255;
    };
    EXPECT_TRUE(tile(twenty.pixelColor(4 * 2, 4 * 2)));
    EXPECT_TRUE(tile(twenty.pixelColor(8 * 2, 4 * 2))) << "inside the 8.75-point tile";
    EXPECT_EQ(twenty.pixelColor(10 * 2, 4 * 2).alpha(), 0) << "the gap from 8.75 to 11.25";
    EXPECT_TRUE(tile(twenty.pixelColor(12 * 2, 15 * 2)));
}

TEST_F(StartMenuPanelTest, StarsAddAndRemoveRowsLive) {
    const QString mail = addApp("mail", "Mail");
    const QString notes = addApp("notes", "Notes");
    const QString maps = addApp("maps", "Maps");
    setFavorites({mail});
    setForest({makeFolder("Work", "folder.fill", {makeLeaf(maps)})});
    StartMenu& m = open();
    const double h0 = frameOf(m.panel()).height();

    // Starring from the "All programs" flyout inserts the row after the last favourite row.
    parts->flyouts.allProgramsRowClicked(menuRow("All programs"));
    ASSERT_EQ(m.flyoutStack().size(), 1u);
    StartRowButton* notesRow = rowTitled(m.flyoutStack()[0]->rows, "Notes");
    ASSERT_TRUE(notesRow);
    StartRowButton* star = starOf(notesRow);
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->property("favorite").toBool());
    EXPECT_TRUE(starOf(rowTitled(m.flyoutStack()[0]->rows, "Maps"))->property("favorite").toBool())
        << "an application that stands only in a folder is a favourite";
    star->click();
    EXPECT_TRUE(star->property("favorite").toBool());
    EXPECT_TRUE(m.isVisible()) << "a star click leaves the menu open";
    EXPECT_EQ(storedFavorites(), (QStringList{mail, notes}));
    QStringList texts = listTexts(m.panel());
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"All programs   ▾", "-", "Work   ▸", "Mail", "Notes", "-"}));
    EXPECT_EQ(frameOf(m.panel()).height(), h0 + 30);
    EXPECT_EQ(frameOf(m.panel()).bottom(), 1032) << "the bottom stays above the bar; the top moves";
    // Starring it again through a symbolic link changes nothing in the list.
    const QString link = tmp.filePath("notes-link.desktop");
    QFile::link(notes, link);
    parts->favorites.liveAddFavorite(link);
    EXPECT_EQ(m.favoriteRows().size(), 2);

    // Turning a star off removes the row, the favourite and every folder leaf; the separator stays.
    StartRowButton* mapsStar = starOf(rowTitled(m.flyoutStack()[0]->rows, "Maps"));
    mapsStar->click();
    EXPECT_FALSE(mapsStar->property("favorite").toBool());
    EXPECT_EQ(childrenOf(favNode(parts->stage.store().favoriteFolders(), {0}).value()).size(), 0);
    StartRowButton* mailStar = starOf(m.favoriteRows().first());
    mailStar->click();
    QApplication::processEvents();
    EXPECT_EQ(storedFavorites(), (QStringList{notes}));
    texts = listTexts(m.panel());
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"All programs   ▾", "-", "Work   ▸", "Notes", "-"}));
    EXPECT_EQ(frameOf(m.panel()).height(), h0);
}

TEST_F(StartMenuPanelTest, StarringWithNoFavouriteSectionInsertsAfterTheFirstSeparator) {
    const QString notes = addApp("notes", "Notes");
    StartMenu& m = open();
    parts->favorites.toggleStartFavorite(notes);
    const QStringList texts = listTexts(m.panel());
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"All programs   ▸", "-", "Notes",
                                            QFileInfo(QDir::homePath()).fileName() + "   ▸"}));
    // With the key absent, the stored list starts with the program's own bundle.
    menu.reset();
    world.defaults->remove(world.defaults->applicationDomain(), keys::favorites);
    open();
    parts->favorites.toggleStartFavorite(notes);
    EXPECT_EQ(storedFavorites(), (QStringList{"/opt/Tovrika/Tovrika.app", notes}));
}

TEST_F(StartMenuPanelTest, KeepAwakeRebuildsTheOpenMenuInPlaceWithTheNewState) {
    auto power = std::make_shared<platform::sim::SimPowerManagement>();
    platform::services().install<platform::PowerManagement>(power);
    world.defaults->set("sleepBlockerRiskAccepted", true);
    StartMenu& m = open();
    EXPECT_FALSE(menuRow("Keep awake")->property("keepAwakeOn").toBool());
    const QRectF before = frameOf(m.panel());
    StartMenuWindow* old = m.panel();
    parts->session.startToggleSleepBlocker();
    EXPECT_TRUE(m.isVisible()) << "the menu stays open while the lock is asked for";
    power->answer(true);
    scheduler().runPending();
    EXPECT_TRUE(m.isVisible());
    EXPECT_NE(m.panel(), old);
    EXPECT_EQ(frameOf(m.panel()).bottomLeft(), before.bottomLeft());
    EXPECT_TRUE(menuRow("Keep awake")->property("keepAwakeOn").toBool());

    // Closed before the answer: the setting changes, nothing is shown again.
    parts->session.startToggleSleepBlocker();
    m.closeStartMenu();
    scheduler().runPending();
    EXPECT_FALSE(settings.flag(Settings::Key::sleepBlockerEnabled, true));
    EXPECT_FALSE(m.isVisible());
}

TEST_F(StartMenuPanelTest, RowClickLaunchesTheApplicationAndClosesTheMenu) {
    const QString mail = addApp("mail", "Mail");
    setFavorites({mail});
    StartMenu& m = open();
    m.favoriteRows().first()->click();
    EXPECT_FALSE(m.isVisible());
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    EXPECT_EQ(world.workspace->openedApplications[0].bundlePath, mail);
}

// Without hooks of its own, the search and web-app rows reach the launcher and creator the menu
// was handed; with neither handed, they do nothing.
TEST_F(StartMenuPanelTest, TheDefaultRowsOpenTheLauncherAndCreatorTheMenuWasHanded) {
    struct Openers : AppLauncherControl, WebAppCreation {
        int launches = 0, webApps = 0;
        void openAppLauncher() override { ++launches; }
        void createWebApp() override { ++webApps; }
    } openers;
    StartMenuComponents handed(StartMenuPeers{bar, keepAwake, EventSynthesizer::tag, &openers, &openers},
                               StartMenu::defaultHooks(), services());
    handed.stage.hooks().openAppLauncher();
    handed.stage.hooks().createWebApp();
    EXPECT_EQ(openers.launches, 1);
    EXPECT_EQ(openers.webApps, 1);
    StartMenuComponents alone(StartMenuPeers{bar, keepAwake, EventSynthesizer::tag},
                              StartMenu::defaultHooks(), services());
    EXPECT_FALSE(alone.stage.hooks().openAppLauncher);
    EXPECT_FALSE(alone.stage.hooks().createWebApp);
}

} // namespace
} // namespace tovrika::startmenu::test
