// The peek panel's layout, offscreen: sizes by entry count, rows of four, names, the empty folder,
// clicks and the icon cache.
#include "desktop/view/PeekPanel.h"
#include "support/SimFixture.h"
#include "support/WindowShape.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

class PeekPanelTest : public SimFixture {
protected:
    QStringList entries(int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            const QString path = dir.path() + QString("/entry%1.txt").arg(i, 2, 10, QChar('0'));
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            out << path;
        }
        return out;
    }
    QTemporaryDir dir;
    PeekPanel::IconCache iconCache{400};
};

TEST_F(PeekPanelTest, SizeFollowsTheEntryCount) {
    struct Case {
        int entries;
        QSize size;
    };
    const Case cases[] = {{0, {140, 136}},  {1, {140, 136}},  {2, {192, 136}}, {3, {280, 136}},
                          {4, {368, 136}},  {5, {368, 232}},  {8, {368, 232}}, {9, {368, 328}},
                          {12, {368, 328}}, {13, {368, 424}}, {16, {368, 424}}};
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    for (const Case& c : cases) {
        EXPECT_EQ(PeekPanelView::contentSize(c.entries).toSize(), c.size) << c.entries;
        panel.update("Folder", entries(c.entries), nullptr);
        EXPECT_EQ(panel.QWidget::size(), c.size) << c.entries;
        EXPECT_TRUE(tovrika::test::cutToRoundedShape(&panel)) << c.entries;
        EXPECT_EQ(panel.items().size(), c.entries);
    }
}

TEST_F(PeekPanelTest, FiveEntriesMakeARowOfFourAndARowOfOne) {
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    panel.update("Folder", entries(5), nullptr);
    panel.show();
    const auto items = panel.items();
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->size(), QSize(80, 88));
        EXPECT_EQ(items[i]->y(), items[0]->y());
        EXPECT_EQ(items[i]->x(), 12 + i * 88) << i;
    }
    EXPECT_EQ(items[4]->x(), 12);
    EXPECT_EQ(items[4]->y(), items[0]->y() + 88 + 8);
    EXPECT_EQ(items[0]->y(), 36);
    EXPECT_EQ(panel.height() - (items[4]->y() + 88), 12);
    EXPECT_EQ(panel.titleLabel()->text(), "Folder");
    EXPECT_EQ(panel.emptyLabel(), nullptr);
}

TEST_F(PeekPanelTest, EmptyFolderShowsItsNameAndTheEmptyLabel) {
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    panel.update("Nothing here", {}, nullptr);
    ASSERT_NE(panel.emptyLabel(), nullptr);
    EXPECT_EQ(panel.emptyLabel()->text(), "Empty folder");
    EXPECT_EQ(panel.titleLabel()->text(), "Nothing here");
    EXPECT_EQ(panel.QWidget::size(), QSize(140, 136));
    // Refilling removes the label again.
    panel.update("Some", entries(1), nullptr);
    EXPECT_EQ(panel.emptyLabel(), nullptr);
    EXPECT_TRUE(panel.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size() == 1);
}

TEST_F(PeekPanelTest, LongNamesWrapToTwoLinesAndShortenInTheMiddle) {
    QFont font;
    font.setPointSizeF(10);
    const QString name = "a-very-long-file-name-that-cannot-possibly-fit-in-two-short-lines.txt";
    const QString shown = PeekItemButton::twoLineName(name, font, 76);
    const QStringList lines = shown.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(name.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
    EXPECT_TRUE(lines[1].endsWith(".txt")) << "shortened in the middle";
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(lines[1]), 76);
    EXPECT_EQ(PeekItemButton::twoLineName("short", font, 76), "short");

    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    panel.update("A folder with a name far too long for the little panel's title line", entries(1), nullptr);
    const QString title = panel.titleLabel()->text();
    // Shortened in the middle: both ends stay.
    EXPECT_TRUE(title.contains(QChar(0x2026))) << title.toStdString();
    EXPECT_TRUE(title.startsWith("A f")) << title.toStdString();
    EXPECT_TRUE(title.endsWith("line")) << title.toStdString();
    EXPECT_LE(QFontMetrics(panel.titleLabel()->font()).horizontalAdvance(title), 140 - 28);
}

TEST_F(PeekPanelTest, ClickingAnEntryCallsTheActionOnceAndThePanelNeverTakesFocus) {
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    QStringList chosen;
    const QStringList list = entries(3);
    panel.update("F", list, [&](const QString& path) { chosen << path; });
    panel.items()[1]->click();
    EXPECT_EQ(chosen, QStringList({list[1]}));
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel.items()[1]->focusPolicy(), Qt::NoFocus);
}

TEST_F(PeekPanelTest, IconsArriveOnceAndAreCachedForTheNextShow) {
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    const QStringList list = entries(2);
    panel.update("F", list, nullptr);
    EXPECT_TRUE(panel.items()[0]->imageView()->pixmap().isNull()) << "fetched after the panel shows";
    scheduler().runPending();
    EXPECT_FALSE(panel.items()[0]->imageView()->pixmap().isNull());
    EXPECT_NE(iconCache.object(list[0]), nullptr);
    panel.update("F", list, nullptr);
    EXPECT_FALSE(panel.items()[0]->imageView()->pixmap().isNull()) << "known icons show at once";
    EXPECT_FALSE(panel.items()[1]->imageView()->pixmap().isNull());
}

TEST_F(PeekPanelTest, OriginIsTheTopLeftOfTheWindow) {
    PeekPanel panel{iconCache, world.scheduler.get(), nullptr};
    panel.update("F", entries(5), nullptr);
    for (const QPointF& at : {QPointF(300, 348), QPointF(1288, 552)}) {
        panel.setOrigin(at);
        EXPECT_EQ(panel.pos(), at.toPoint());
        EXPECT_EQ(panel.origin(), at);
        EXPECT_EQ(panel.frame(), QRectF(panel.geometry()));
    }
}

} // namespace
} // namespace tovrika::test
