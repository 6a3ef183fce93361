// Desktop folder icons on a temporary Desktop with the simulated icon store and clock: the tile,
// which folders get one, when they are repainted, and what stop gives back.
#include "desktop/DesktopFolderIcons.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimFolderIcons.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>

namespace tovrika::test {
namespace {

// Sets a file's or folder's modification time (seconds since the epoch).
void setModified(const QString& path, qint64 seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

void touch(const QString& path, qint64 seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.close();
    setModified(path, seconds);
}

QColor colourOf(const QString& name) {
    // Each entry's icon is a solid colour named by its file name's first letter.
    static const QMap<QChar, QColor> colours = {
        {'r', Qt::red}, {'g', Qt::green}, {'b', Qt::blue}, {'y', Qt::yellow}, {'m', Qt::magenta}};
    return colours.value(name.at(0).toLower(), Qt::black);
}

class DesktopFolderIconsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::FolderIcons>(icons);
        desktop = icons_().desktopPath();
        QDir(desktop).removeRecursively();
        QDir(platform::Paths::applicationSupport()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(desktop));
        icons_().iconSource = [this](const QString& path, int side) {
            drawnEntries << QFileInfo(path).fileName();
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(colourOf(QFileInfo(path).fileName()));
            return image;
        };
    }
    void TearDown() override {
        icons_().stop();
        SimFixture::TearDown();
    }
    DesktopFolderIcons& icons_() { return folderIcons; }
    QString folder(const QString& name) {
        const QString path = desktop + '/' + name;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    QStringList storedList() {
        auto& d = platform::service<platform::Defaults>();
        return d.value(d.applicationDomain(), DesktopFolderIcons::modifiedDefaultsKey).toStringList();
    }
    int passes() const {
        int n = 0;
        for (const QString& line : world.log->lines())
            if (line.contains("applyAll done")) ++n;
        return n;
    }
    QString lastPassLine() const {
        QString last;
        for (const QString& line : world.log->lines())
            if (line.contains("applyAll done")) last = line;
        return last;
    }

    std::shared_ptr<platform::sim::SimFolderIcons> icons = std::make_shared<platform::sim::SimFolderIcons>();
    QString desktop;
    QStringList drawnEntries;
    DesktopFolderIcons folderIcons{world.scheduler.get(), world.defaults.get(), icons.get()};
};

TEST(DesktopFolderIconsLayout, CellsOfTheTileForEachCount) {
    struct Case {
        int count;
        QList<QRectF> cells;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{112.64, 112.64, 286.72, 286.72}}},
        {2, {{51.2, 160, 192, 192}, {268.8, 160, 192, 192}}},
        {3, {{51.2, 268.8, 192, 192}, {268.8, 268.8, 192, 192}, {160, 51.2, 192, 192}}},
        {4,
         {{51.2, 268.8, 192, 192},
          {268.8, 268.8, 192, 192},
          {51.2, 51.2, 192, 192},
          {268.8, 51.2, 192, 192}}},
        // A fifth entry does not change the layout of four.
        {5,
         {{51.2, 268.8, 192, 192},
          {268.8, 268.8, 192, 192},
          {51.2, 51.2, 192, 192},
          {268.8, 51.2, 192, 192}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QList<QRectF> cells = DesktopFolderIcons::cellLayout(c.count, QSizeF(512, 512));
        ASSERT_EQ(cells.size(), c.cells.size());
        for (int i = 0; i < cells.size(); ++i) {
            EXPECT_NEAR(cells[i].x(), c.cells[i].x(), 1e-9) << i;
            EXPECT_NEAR(cells[i].y(), c.cells[i].y(), 1e-9) << i;
            EXPECT_NEAR(cells[i].width(), c.cells[i].width(), 1e-9) << i;
            EXPECT_NEAR(cells[i].height(), c.cells[i].height(), 1e-9) << i;
        }
    }
}

TEST(DesktopFolderIconsLayout, TileIsTranslucentWhiteWithIconsInTheirCells) {
    auto solid = [](QColor c) {
        QImage i(64, 64, QImage::Format_ARGB32_Premultiplied);
        i.fill(c);
        return i;
    };
    const QImage empty = DesktopFolderIcons::renderComposite({}, QSizeF(512, 512));
    ASSERT_EQ(empty.size(), QSize(512, 512));
    const QColor centre = empty.pixelColor(256, 256);
    EXPECT_EQ(centre.alpha(), 153); // white at 0.6
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(empty.pixelColor(1, 1).alpha(), 0); // outside the rounded corner
    // The outline: white at 0.65 over the fill, on the edge's middle.
    const QColor edge = empty.pixelColor(256, 6);
    EXPECT_GT(edge.alpha(), 153);
    EXPECT_EQ(edge.red(), 255);

    const QImage one = DesktopFolderIcons::renderComposite({solid(Qt::red)}, QSizeF(512, 512));
    EXPECT_EQ(one.pixelColor(256, 256), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(110, 256).alpha(), 153) << "left of the centred square is bare tile";

    // Four icons: the first two on top in the picture (y up in the layout, down in the image).
    const QImage four = DesktopFolderIcons::renderComposite(
        {solid(Qt::red), solid(Qt::green), solid(Qt::blue), solid(Qt::yellow)}, QSizeF(512, 512));
    EXPECT_EQ(four.pixelColor(147, 147), QColor(Qt::red));
    EXPECT_EQ(four.pixelColor(364, 147), QColor(Qt::green));
    EXPECT_EQ(four.pixelColor(147, 364), QColor(Qt::blue));
    EXPECT_EQ(four.pixelColor(364, 364), QColor(Qt::yellow));
    EXPECT_EQ(four.pixelColor(256, 256).alpha(), 153) << "the gap between the cells";

    // Three: the third centred at the bottom.
    const QImage three = DesktopFolderIcons::renderComposite(
        {solid(Qt::red), solid(Qt::green), solid(Qt::blue)}, QSizeF(512, 512));
    EXPECT_EQ(three.pixelColor(256, 364), QColor(Qt::blue));
    EXPECT_EQ(three.pixelColor(80, 364).alpha(), 153);
}

TEST_F(DesktopFolderIconsTest, EntriesAreNewestFirstWithTiesByNameAndWithoutHiddenOnes) {
    const QString f = folder("F");
    touch(f + "/old", 1000);
    touch(f + "/b", 5000);
    touch(f + "/A", 5000);
    touch(f + "/newest", 9000);
    touch(f + "/.hidden", 9999);
    touch(f + "/Icon\r", 9999);
    QStringList names;
    for (const QString& p : DesktopFolderIcons::topLevelEntries(f))
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, QStringList({"newest", "A", "b", "old"}));
    EXPECT_TRUE(DesktopFolderIcons::topLevelEntries(desktop + "/missing").isEmpty());
}

TEST_F(DesktopFolderIconsTest, PassPaintsOrdinaryFoldersOnlyAndCountsEverything) {
    const QString a = folder("Album");
    touch(a + "/red", 3000);
    touch(a + "/green", 2000);
    for (const char* name : {"Empty", "Notes.rtfd", "Tool.app", "Kit.BUNDLE", "Driver.kext", ".secret"})
        folder(name);
    touch(desktop + "/loose.txt", 1000);
    ASSERT_TRUE(QFile::link(a, desktop + "/Link"));

    icons_().applyAll();

    QStringList painted = icons->icons.keys();
    EXPECT_EQ(painted, QStringList({a, desktop + "/Empty", desktop + "/Notes.rtfd"}));
    for (const QString& uri : icons->icons) {
        const QUrl url(uri);
        ASSERT_TRUE(url.isLocalFile());
        EXPECT_TRUE(url.toLocalFile().startsWith(DesktopFolderIcons::iconsFolder() + '/'));
        EXPECT_EQ(QImage(url.toLocalFile()).size(), QSize(512, 512));
    }
    // The album's tile shows its two entries, newest first.
    const QImage tile(QUrl(icons->icons.value(a)).toLocalFile());
    EXPECT_EQ(tile.pixelColor(147, 256), QColor(Qt::red));
    EXPECT_EQ(tile.pixelColor(364, 256), QColor(Qt::green));
    // Eight listed entries: seven visible ones plus the link; files and packages in neither count.
    EXPECT_TRUE(lastPassLine().endsWith("applyAll done — rendered=3 skipped=0 of 8 items"))
        << lastPassLine().toStdString();
    EXPECT_TRUE(log().contains("Tovrika DesktopFolderIcons: ✓ Album (2 items)"));
    EXPECT_TRUE(log().contains("Tovrika DesktopFolderIcons: ✓ Empty (0 items)"));
    QStringList stored = storedList();
    stored.sort();
    EXPECT_EQ(stored, painted);
}

TEST_F(DesktopFolderIconsTest, RepaintsOnlyAfterTheCooldownAndWhenTheEntryListChanged) {
    const QString a = folder("A");
    touch(a + "/red", 3000);
    touch(a + "/green", 2000);
    icons_().applyAll();
    ASSERT_EQ(icons->sets.size(), 1);

    // Within 3 s: skipped even though the list changed.
    scheduler().advance(2.9);
    touch(a + "/blue", 4000);
    setModified(a, 1234567);
    icons_().applyAll();
    EXPECT_TRUE(lastPassLine().endsWith("rendered=0 skipped=1 of 1 items"));

    scheduler().advance(0.2);
    icons_().applyAll();
    EXPECT_EQ(icons->sets.size(), 2) << "the new newest entry changes the fingerprint";

    // No change: skipped however long after.
    scheduler().advance(60);
    icons_().applyAll();
    EXPECT_EQ(icons->sets.size(), 2);
    EXPECT_TRUE(lastPassLine().endsWith("rendered=0 skipped=1 of 1 items"));

    // Touching an entry so that it becomes the newest changes the order.
    touch(a + "/green", 9000);
    icons_().applyAll();
    EXPECT_EQ(icons->sets.size(), 3);
    // Only one tile file per folder is kept.
    EXPECT_EQ(QDir(DesktopFolderIcons::iconsFolder()).entryList(QDir::Files).size(), 1);
    // The folder's own modification date is left alone by every repaint.
    EXPECT_EQ(QFileInfo(a).lastModified().toSecsSinceEpoch(), 1234567);
}

TEST_F(DesktopFolderIconsTest, FailedSetIsLoggedNotRememberedAndRetried) {
    const QString a = folder("A");
    icons->refuse.insert(a);
    icons_().applyAll();
    EXPECT_TRUE(log().contains("Tovrika DesktopFolderIcons: ✗ setIcon failed for " + a + " (0 items)"));
    EXPECT_TRUE(storedList().isEmpty());
    EXPECT_TRUE(QDir(DesktopFolderIcons::iconsFolder()).entryList(QDir::Files).isEmpty());
    icons->refuse.clear();
    icons_().applyAll(); // no cooldown after a failure
    EXPECT_EQ(icons->icons.keys(), QStringList({a}));
    EXPECT_EQ(storedList(), QStringList({a}));
}

TEST_F(DesktopFolderIconsTest, DebouncedAndPeriodicPassesOnTheClock) {
    folder("A");
    icons_().start();
    scheduler().runPending();
    EXPECT_EQ(passes(), 1) << "the first pass runs at once";

    for (int i = 0; i < 4; ++i) {
        icons_().scheduleRescan();
        scheduler().advance(0.3);
    }
    EXPECT_EQ(passes(), 1) << "a burst keeps pushing the pass back";
    scheduler().advance(0.2);
    EXPECT_EQ(passes(), 2) << "one pass 0.5 s after the last change";

    scheduler().advance(30 - 1.4);
    EXPECT_EQ(passes(), 3) << "the 30-second rescan";
    scheduler().advance(30);
    EXPECT_EQ(passes(), 4);

    icons_().scheduleRescan();
    icons_().stop();
    scheduler().advance(60);
    EXPECT_EQ(passes(), 4) << "stop cancels the pending and the periodic passes";
}

TEST_F(DesktopFolderIconsTest, AMissingDesktopIsLoggedOnceUntilItComesBack) {
    auto unreadableLines = [this] {
        int n = 0;
        for (const QString& line : world.log->lines())
            if (line == "Tovrika DesktopFolderIcons: cannot read " + desktop) ++n;
        return n;
    };
    ASSERT_TRUE(QDir(desktop).removeRecursively());
    icons_().start();
    scheduler().runPending();
    scheduler().advance(5 * 30);
    EXPECT_EQ(unreadableLines(), 1) << "five rescans, one line";

    folder("A");
    scheduler().advance(30);
    EXPECT_EQ(passes(), 1);
    ASSERT_TRUE(QDir(desktop).removeRecursively());
    scheduler().advance(2 * 30);
    EXPECT_EQ(unreadableLines(), 2) << "lost again after it was read";
}

TEST_F(DesktopFolderIconsTest, StopBeforeTheFirstPassLeavesNoIcons) {
    folder("A");
    icons_().start();
    icons_().stop();
    scheduler().runPending();
    EXPECT_TRUE(icons->icons.isEmpty());
    EXPECT_EQ(passes(), 0);
}

TEST_F(DesktopFolderIconsTest, ForcedRefreshIgnoresCooldownAndFingerprintWhileRunning) {
    const QString a = folder("A");
    icons_().forceRefresh(a);
    scheduler().runPending();
    EXPECT_TRUE(icons->sets.isEmpty()) << "not running";

    icons_().start();
    scheduler().runPending();
    ASSERT_EQ(icons->sets.size(), 1);
    const int before = passes();
    icons_().forceRefresh(a);
    scheduler().runPending();
    EXPECT_EQ(icons->sets.size(), 2) << "at once, unchanged folder";
    EXPECT_EQ(passes(), before) << "no pass line for a forced refresh";
    EXPECT_EQ(storedList(), QStringList({a}));
}

TEST_F(DesktopFolderIconsTest, StopGivesBackTheUsersOwnIconsAndClearsOurs) {
    const QString own = folder("Own"), plain = folder("Plain"), later = folder("Later");
    const QString earlier = desktop + "/Gone";
    icons->icons.insert(own, "file:///home/u/pictures/own.png");
    // A folder painted in an earlier run, no longer on the Desktop.
    auto& d = platform::service<platform::Defaults>();
    d.setValue(d.applicationDomain(), DesktopFolderIcons::modifiedDefaultsKey, QStringList({earlier}));

    icons_().start();
    scheduler().runPending();
    ASSERT_TRUE(icons->icons.value(own).contains("/FolderIcons/"));
    // The user picks another icon for one folder after ours.
    icons->icons.insert(later, "file:///home/u/pictures/chosen.png");

    icons_().stop();
    EXPECT_EQ(icons->icons.value(own), "file:///home/u/pictures/own.png");
    EXPECT_FALSE(icons->icons.contains(plain));
    EXPECT_EQ(icons->icons.value(later), "file:///home/u/pictures/chosen.png");
    EXPECT_TRUE(icons->clears.contains(earlier));
    EXPECT_TRUE(storedList().isEmpty());
    EXPECT_TRUE(QDir(DesktopFolderIcons::iconsFolder()).entryList(QDir::Files).isEmpty());

    // After a restart every folder is painted again.
    icons->sets.clear();
    icons_().start();
    scheduler().runPending();
    EXPECT_EQ(icons->sets.size(), 3);
}

} // namespace
} // namespace tovrika::test
