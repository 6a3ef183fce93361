// The rich history's store in a temporary folder.
#include "clipboard/ClipboardStore.h"
#include "platform/FileReplacement.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tovrika::test {
namespace {

int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class ClipboardStoreTest : public SimFixture {
protected:
    QString folder() const { return dir.path() + "/Tovrika/Clipboard"; }
    QStringList pngs() const { return QDir(folder()).entryList({"*.png"}, QDir::Files, QDir::Name); }
    static QImage picture(int w, int h, QRgb colour) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    void writeIndex(const QByteArray& text) {
        QDir().mkpath(folder());
        QFile f(folder() + "/index.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(ClipboardStoreTest, RoundTripKeepsOrderKindsAndImageIds) {
    RichEntry text = RichEntry::makeText(QString("line one\nline \"two\""));
    RichEntry file = RichEntry::makeFile("/home/u/Pictures/a b.png");
    RichEntry image = RichEntry::makeImage(picture(30, 20, qRgb(10, 200, 30)));
    {
        ClipboardStore store(folder(), &scheduler());
        store.load();
        store.save({image}, &image);
        store.save({text, file, image});
        store.waitForWrites();
    }
    ClipboardStore store(folder(), &scheduler());
    const QList<RichEntry> loaded = store.load();
    EXPECT_FALSE(store.indexWasDamaged());
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].kind, RichEntry::Kind::text);
    EXPECT_EQ(loaded[0].text, text.text);
    EXPECT_NE(loaded[0].id, text.id); // texts and files get new ids at every launch
    EXPECT_EQ(loaded[1].kind, RichEntry::Kind::file);
    EXPECT_EQ(loaded[1].filePath, file.filePath);
    EXPECT_EQ(loaded[2].kind, RichEntry::Kind::image);
    EXPECT_EQ(loaded[2].id, image.id);
    EXPECT_EQ(loaded[2].imageSize, QSize(30, 20));
    EXPECT_EQ(store.loadImage(image.id).pixel(5, 5), qRgb(10, 200, 30));
    EXPECT_EQ(loaded[0].id.size(), 36);
}

TEST_F(ClipboardStoreTest, LargeTextAndLargeImageSurvive) {
    QString big(10 * 1024 * 1024, QChar('x'));
    big[123456] = QChar(0x0436);
    QImage image = picture(4000, 4000, qRgb(0, 0, 255));
    image.setPixel(3999, 3999, qRgb(255, 0, 0));
    RichEntry textEntry = RichEntry::makeText(big);
    RichEntry imageEntry = RichEntry::makeImage(image);
    {
        ClipboardStore store(folder(), &scheduler());
        store.load();
        store.save({imageEntry, textEntry}, &imageEntry);
        store.waitForWrites();
    }
    ClipboardStore store(folder(), &scheduler());
    const QList<RichEntry> loaded = store.load();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].imageSize, QSize(4000, 4000));
    const QImage back = store.loadImage(loaded[0].id);
    EXPECT_EQ(back.pixel(3999, 3999), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(loaded[1].text, big);
}

TEST_F(ClipboardStoreTest, DroppedRecordsOnLoad) {
    // An image whose file is gone, an unknown type and a path-like image name are all dropped.
    QDir().mkpath(folder());
    picture(4, 4, qRgb(1, 2, 3)).save(folder() + "/KEEP.png");
    writeIndex(R"([{"type":"image","value":"GONE.png"},{"type":"sound","value":"x"},)"
               R"({"type":"image","value":"../KEEP.png"},{"type":"image","value":"KEEP.png"},)"
               R"({"value":"t","type":"text"}])");
    ClipboardStore store(folder(), &scheduler());
    const QList<RichEntry> loaded = store.load();
    EXPECT_FALSE(store.indexWasDamaged());
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].id, "KEEP");
    EXPECT_EQ(loaded[1].text, "t");
}

TEST_F(ClipboardStoreTest, DamagedIndexLosesNoImage) {
    struct Case {
        const char* name;
        QByteArray index;
    };
    const Case cases[] = {
        {"cut short", R"([{"type":"text","value":"a"},{"type":"ima)"},
        {"not an array", R"({"type":"text","value":"a"})"},
        {"value not a string", R"([{"type":"text","value":3}])"},
        {"missing member", R"([{"type":"text"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        picture(4, 4, qRgb(1, 2, 3)).save(folder() + "/OLD-1.png");
        picture(4, 4, qRgb(1, 2, 3)).save(folder() + "/OLD-2.png");
        writeIndex(c.index);

        ClipboardStore store(folder(), &scheduler());
        EXPECT_TRUE(store.load().isEmpty());
        EXPECT_TRUE(store.indexWasDamaged());
        EXPECT_TRUE(QFile::exists(folder() + "/index.json.damaged"));

        RichEntry a = RichEntry::makeImage(picture(2, 2, qRgb(9, 9, 9)));
        RichEntry b = RichEntry::makeImage(picture(2, 2, qRgb(8, 8, 8)));
        store.save({a}, &a);
        store.waitForWrites();
        store.save({b}, &b); // a leaves the history: its own file goes, the old ones stay
        store.waitForWrites();
        QStringList expected{"OLD-1.png", "OLD-2.png", b.id + ".png"};
        expected.sort();
        EXPECT_EQ(pngs(), expected);

        ClipboardStore reread(folder(), &scheduler());
        const QList<RichEntry> loaded = reread.load();
        EXPECT_FALSE(reread.indexWasDamaged());
        ASSERT_EQ(loaded.size(), 1);
        EXPECT_EQ(loaded[0].id, b.id);
    }
}

TEST_F(ClipboardStoreTest, IndexIsReplacedNotRewrittenInPlace) {
    ClipboardStore store(folder(), &scheduler());
    store.load();
    store.save({RichEntry::makeText("first")});
    store.waitForWrites();
    // A reader holding the old file keeps the old contents: the new index is a new file.
    QFile old(folder() + "/index.json");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    store.save({RichEntry::makeText("second"), RichEntry::makeText("first")});
    store.waitForWrites();
    EXPECT_EQ(old.readAll(), QByteArray(R"([{"type":"text","value":"first"}])"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"index.json"});
}

TEST_F(ClipboardStoreTest, SaveRemovesUnnamedPngsOnlyAndClearRemovesAll) {
    QDir().mkpath(folder());
    picture(2, 2, 0).save(folder() + "/STRAY.png");
    QFile note(folder() + "/notes.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    ClipboardStore store(folder(), &scheduler());
    store.load();
    RichEntry a = RichEntry::makeImage(picture(2, 2, qRgb(9, 9, 9)));
    store.save({a}, &a);
    store.waitForWrites();
    EXPECT_EQ(pngs(), QStringList{a.id + ".png"});
    EXPECT_TRUE(QFile::exists(folder() + "/notes.txt"));
    store.clear();
    EXPECT_TRUE(pngs().isEmpty());
    QFile index(folder() + "/index.json");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), QByteArray("[]"));
}

TEST_F(ClipboardStoreTest, CopiedContentIsReadableByThisAccountOnly) {
    // The default umask would give 0755 folders and 0644 files.
    const mode_t oldMask = ::umask(022);
    {
        ClipboardStore store(folder(), &scheduler());
        store.load();
        RichEntry image = RichEntry::makeImage(picture(3, 3, qRgb(5, 6, 7)));
        store.save({image, RichEntry::makeText("a password")}, &image);
        store.waitForWrites();
        EXPECT_EQ(modeOf(folder()), 0700);
        EXPECT_EQ(modeOf(folder() + "/index.json"), 0600);
        EXPECT_EQ(modeOf(store.imagePath(image.id)), 0600);
    }
    // What an older version left open is tightened at the next start.
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    for (const QString& name : QDir(folder()).entryList(QDir::Files))
        ::chmod(QFile::encodeName(folder() + "/" + name).constData(), 0644);
    writeIndex(R"([{"type":"text","value":"old"}])");
    ::chmod(QFile::encodeName(folder() + "/index.json").constData(), 0644);
    ClipboardStore reopened(folder(), &scheduler());
    EXPECT_EQ(reopened.load().size(), 1);
    EXPECT_EQ(modeOf(folder()), 0700);
    for (const QString& name : QDir(folder()).entryList(QDir::Files))
        EXPECT_EQ(modeOf(folder() + "/" + name), 0600) << name.toStdString();
    ::umask(oldMask);
}

TEST_F(ClipboardStoreTest, OversizedIndexIsNotReadAndLosesNoImage) {
    QDir().mkpath(folder());
    picture(4, 4, qRgb(1, 2, 3)).save(folder() + "/OLD-1.png");
    QFile index(folder() + "/index.json");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(R"([{"type":"text","value":"a"}])");
    ASSERT_TRUE(index.resize(ClipboardStore::maxIndexBytes + 1)); // sparse: no 64 MiB written
    index.close();

    ClipboardStore store(folder(), &scheduler());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_TRUE(store.indexWasDamaged());
    EXPECT_TRUE(log().contains("Tovrika clipboard: index of 67108865 bytes is over the 67108864-byte limit"));
    store.save({RichEntry::makeText("new")});
    store.waitForWrites();
    EXPECT_TRUE(QFile::exists(folder() + "/OLD-1.png")) << "its entries may have named this picture";
    EXPECT_LT(QFileInfo(folder() + "/index.json").size(), 100);

    // Right at the limit the index is still read.
    index.setFileName(folder() + "/index.json");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    const QByteArray record = R"([{"type":"text","value":"a"}])";
    index.write(record);
    index.write(QByteArray(ClipboardStore::maxIndexBytes - record.size(), ' '));
    index.close();
    ClipboardStore atLimit(folder(), &scheduler());
    EXPECT_EQ(atLimit.load().size(), 1);
    EXPECT_FALSE(atLimit.indexWasDamaged());
}

TEST_F(ClipboardStoreTest, WritesLandInTheOrderOfTheSaves) {
    // Index writes and pruning run behind the caller, on one writer: a burst of copies ends with the
    // last history on disk and only its picture kept.
    ClipboardStore store(folder(), &scheduler());
    store.load();
    QList<RichEntry> history;
    RichEntry last;
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0) {
            last = RichEntry::makeImage(picture(2, 2, qRgb(i, i, i)));
            history = {last};
            store.save(history, &last);
        } else {
            history.prepend(RichEntry::makeText(QString("copy %1").arg(i)));
            store.save(history);
        }
    }
    store.waitForWrites();
    EXPECT_EQ(pngs(), QStringList{last.id + ".png"});
    ClipboardStore reopened(folder(), &scheduler());
    const QList<RichEntry> loaded = reopened.load();
    ASSERT_EQ(loaded.size(), history.size());
    EXPECT_EQ(loaded.first().text, "copy 29");
    EXPECT_EQ(loaded.last().id, last.id);
}

// A copy killed while it wrote the store left its temporaries, with what was copied in them. The
// next start removes them, but not what another running copy is writing right now; older
// versions' temporaries carry no lock, so only those long past any write go.
TEST_F(ClipboardStoreTest, TemporariesOfKilledWritersGoAtStart) {
    QDir().mkpath(folder());
    const QDateTime now = scheduler().currentDateTime();
    auto make = [&](const QString& name, qint64 ageSeconds) {
        QFile f(folder() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a copied password");
        f.flush();
        f.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    const QString id = RichEntry::newId();
    make("index.json.new-4242-7", 0);
    make(id + ".png.new-4242-8", 0);
    make(QString(64, 'a') + ".txt.new-4242-9", 0);
    make("index.json.Ab12Cd", 3600);
    make(id + ".png.x1Y2z3", 3600);
    make("index.json.Qw34Er", 5); // an older version's copy may be writing it
    make("notes.txt", 3600);
    platform::FileReplacement writing(folder() + "/index.json"); // another copy, writing now
    ASSERT_TRUE(writing.write("[]"));

    ClipboardStore store(folder(), &scheduler());
    store.load();
    QStringList expected{"index.json.Qw34Er", "notes.txt", QFileInfo(writing.temporaryPath()).fileName()};
    expected.sort();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name).join(' ').toStdString(),
              expected.join(' ').toStdString());
}

// Two copies of the suite write one store, each from its own history: every save merges with the
// other's, so what one adds, moves or removes never undoes the other's entries, and a picture goes
// only when no history names it.
TEST_F(ClipboardStoreTest, TwoStoresOverOneFolderMergeInsteadOfOverwriting) {
    ClipboardStore a(folder(), &scheduler()), b(folder(), &scheduler());
    a.load();
    b.load();
    auto onDisk = [&] {
        a.waitForWrites();
        b.waitForWrites();
        QStringList out;
        for (const RichEntry& e : ClipboardStore(folder(), &scheduler()).load())
            out << (e.kind == RichEntry::Kind::image ? "image" : e.text);
        return out.join(' ').toStdString();
    };
    const RichEntry a1 = RichEntry::makeText("a1"), a2 = RichEntry::makeText("a2");
    const RichEntry b1 = RichEntry::makeImage(picture(2, 2, qRgb(1, 1, 1))), b2 = RichEntry::makeText("b2");

    a.save({a1});
    a.waitForWrites(); // one copy after the other, so the order on disk is known
    b.save({b1}, &b1);
    EXPECT_EQ(onDisk(), "image a1");
    a.save({a2, a1}); // this copy never saw b1
    EXPECT_EQ(onDisk(), "a2 image a1");
    EXPECT_TRUE(QFile::exists(b.imagePath(b1.id)));
    b.save({b2}); // b1 left this copy's history: it goes, with its file
    EXPECT_EQ(onDisk(), "b2 a2 a1");
    EXPECT_FALSE(QFile::exists(b.imagePath(b1.id)));
    a.save({a1, a2}); // a1 picked again
    EXPECT_EQ(onDisk(), "a1 b2 a2");
    // The same text copied in both is one entry.
    b.save({RichEntry::makeText("a2"), b2});
    EXPECT_EQ(onDisk(), "a2 a1 b2");

    // The merged history stays within the cap, newest first.
    QList<RichEntry> many{b2};
    for (int i = 0; i < ClipboardStore::maxEntries; ++i)
        many.prepend(RichEntry::makeText(QString("m%1").arg(i)));
    many = many.mid(0, ClipboardStore::maxEntries);
    b.save(many);
    const std::string capped = onDisk();
    EXPECT_EQ(QString::fromStdString(capped).split(' ').size(), ClipboardStore::maxEntries);
    EXPECT_TRUE(QString::fromStdString(capped).startsWith("m19 m18")) << capped;

    // After one copy clears, the other's next save does not bring the cleared entries back.
    a.clear();
    b.save(QList<RichEntry>{RichEntry::makeText("after clear")} +
           many.mid(0, ClipboardStore::maxEntries - 1));
    EXPECT_EQ(onDisk(), "after clear");
}

} // namespace
} // namespace tovrika::test
