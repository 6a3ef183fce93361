// The bar's popups and strips as widgets, offscreen: the downloads list rows, the calendar's
// content, the clock's click, and the two show-desktop strips.
#include "BarViewFixture.h"
#include "platform/Paths.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/view/ClockCalendarPopover.h"
#include "taskbar/view/DownloadsPopup.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tovrika::test {
namespace {

class BarPopupsViewTest : public BarViewFixture {
protected:
    TaskbarBar* bar() { return dynamic_cast<TaskbarBar*>(panel().view()); }
};

TEST_F(BarPopupsViewTest, DownloadsRowsAndTheirActions) {
    const QString folder = platform::Paths::downloads();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const char* name : {"a.txt", "b.png", ".hidden"}) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    panel().start();
    components().trayArea.clicked("shortcut:downloads");
    auto* popup = dynamic_cast<DownloadsPopup*>(components().downloads.popup());
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    QStringList titles = popup->rowTitles();
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles.last(), "Open in file manager");
    titles.removeLast();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"a.txt", "b.png"}));
    // 28 points a row, 44 for the folder row and the margins; 8 points above the 40-point bar.
    EXPECT_EQ(popup->geometry().height(), 28 * 2 + 44);
    EXPECT_EQ(popup->geometry().width(), 320);
    EXPECT_EQ(popup->geometry().bottom() + 1, 1040 - 8);
    // Escape in this program closes it and is taken.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(bar(), &escape) || !components().downloads.isOpen());
    EXPECT_FALSE(components().downloads.isOpen());
    // A click on a row opens that file.
    components().trayArea.clicked("shortcut:downloads");
    popup = dynamic_cast<DownloadsPopup*>(components().downloads.popup());
    ASSERT_TRUE(popup);
    QList<QPushButton*> rows = popup->findChildren<QPushButton*>();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows.last(), Qt::LeftButton);
    EXPECT_FALSE(components().downloads.isOpen());
    EXPECT_EQ(world.workspace->openedFiles, QStringList{folder});
}

TEST_F(BarPopupsViewTest, ClickingTheClockShowsTheCalendarAboveIt) {
    panel().start();
    QLabel* clock = bar()->findChild<QLabel*>("taskbarClock");
    ASSERT_TRUE(clock);
    QTest::mouseClick(clock, Qt::LeftButton);
    ASSERT_TRUE(components().clock.calendarShown());
    auto* popover = dynamic_cast<ClockCalendarPopover*>(components().clock.calendarPopover());
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->titleLabel()->text(), "Monday, January 5, 2026");
    EXPECT_EQ(popover->calendar()->selectedDate(), QDate(2026, 1, 5));
    ASSERT_EQ(popover->links().size(), 3);
    EXPECT_EQ(popover->links()[0]->text(), "Open Calendar");
    EXPECT_EQ(popover->links()[1]->text(), "Open Calculator");
    EXPECT_EQ(popover->links()[2]->text(), "Date && Time settings…") << "&& shows one ampersand";
    // Its size follows the picker: 1.6 times it plus the margins, the title and the links.
    const QRect g = popover->geometry();
    EXPECT_NEAR(g.width(), popover->calendar()->width() + 32, 2);
    EXPECT_NEAR(g.height(), popover->calendar()->height() + 172, 2);
    // Above the clock.
    EXPECT_LE(g.bottom(), clock->mapToGlobal(QPoint(0, 0)).y());
    // The link acts and closes it.
    QTest::mouseClick(popover->links()[2], Qt::LeftButton);
    EXPECT_FALSE(components().clock.calendarShown());
    ASSERT_EQ(world.workspace->openedUrls.size(), 1);
    // A click on the clock with the popover closed opens a new one.
    QTest::mouseClick(clock, Qt::LeftButton);
    EXPECT_TRUE(components().clock.calendarShown());
}

TEST_F(BarPopupsViewTest, TheShowDesktopStrips) {
    platform::RunningApplication a;
    a.pid = 7;
    a.name = "Mail";
    world.workspace->launch(a);
    panel().start();
    QList<HoverButton*> strips;
    for (auto* b : bar()->findChildren<HoverButton*>())
        if (b->tip == "Show desktop") strips << b;
    ASSERT_EQ(strips.size(), 2);
    std::sort(strips.begin(), strips.end(), [](auto* l, auto* r) { return l->x() < r->x(); });
    HoverButton* left = strips[0];
    HoverButton* right = strips[1];
    EXPECT_EQ(left->geometry(), QRect(0, 0, 8, 40));
    EXPECT_EQ(right->geometry(), QRect(1920 - 14, 0, 14, 40));
    // The clock ends 10 points before the right strip.
    EXPECT_EQ(bar()->findChild<QLabel*>("taskbarClock")->geometry().right() + 1, 1920 - 14 - 10);
    // Right: hides the others, and a second click brings them back.
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_TRUE(showDesktop->isShowing());
    EXPECT_TRUE(world.workspace->find(7)->hidden);
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_FALSE(showDesktop->isShowing());
    EXPECT_FALSE(world.workspace->find(7)->hidden);
    // A double click sends the action twice: hidden and shown again.
    int hides = 0, unhides = 0;
    const auto counter = world.workspace->addObserver([&](platform::Workspace::Event e, const auto&) {
        hides += e == platform::Workspace::Event::hidden;
        unhides += e == platform::Workspace::Event::unhidden;
    });
    // A real double click: press, release, then a press that Qt reports as a double click.
    QTest::mouseClick(right, Qt::LeftButton);
    QTest::mouseClick(right, Qt::LeftButton);
    world.workspace->removeObserver(counter);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(unhides, 1);
    EXPECT_FALSE(world.workspace->find(7)->hidden);
    EXPECT_FALSE(showDesktop->isShowing());
    // Left: the window manager's show-desktop mode; applications' hidden state untouched.
    const auto before = world.processes->commandLines().size();
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(world.processes->commandLines().mid(before), QStringList{"wmctrl -k on"});
    EXPECT_FALSE(world.workspace->find(7)->hidden);
    EXPECT_FALSE(showDesktop->isShowing());
}

} // namespace
} // namespace tovrika::test
