// The clipboard histories over the real settings files and store folder: what a fresh start finds,
// and copies of the suite that share one home folder.
#include "app/Settings.h"
#include "clipboard/ClipboardHistory.h"
#include "platform/PropertyList.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/SimPasteboard.h"
#include "support/SimFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

namespace tovrika::test {
namespace {

using Item = platform::Pasteboard::Item;
using platform::linux_backend::FileDefaults;

constexpr const char* kDomain = "com.kolbar.tovrika";

QByteArray pngOf(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A text of `mib` MiB of one letter, with a Cyrillic letter and a character outside the basic
// plane across the stand-in's cut, so that a wrong cut or encoding shows.
QString bigText(int mib, char letter) {
    QString text(mib * 1024 * 1024, QChar(letter));
    text[1022] = QChar(0x0436);
    text.replace(1023, 2, QString::fromUcs4(U"\U0001F600"));
    text[text.size() - 1] = QChar('!');
    return text;
}

std::string joined(const QStringList& list) {
    return list.join(" | ").toStdString();
}

QStringList describe(const QList<RichEntry>& entries) {
    QStringList out;
    for (const RichEntry& e : entries)
        out << (e.kind == RichEntry::Kind::text   ? "t:" + e.text.left(40) + QString::number(e.text.size())
                : e.kind == RichEntry::Kind::file ? "f:" + e.filePath
                                                  : "i:" + e.id);
    return out;
}

// One running copy of the suite: its own settings cache, clipboard and history.
struct Session {
    std::shared_ptr<FileDefaults> defaults;
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::unique_ptr<ClipboardHistory> history;
};

class ClipboardOnDiskTest : public SimFixture {
protected:
    QString prefs() const { return dir.path() + "/prefs"; }
    QString store() const { return dir.path() + "/store"; }
    std::unique_ptr<Session> open() {
        auto s = std::make_unique<Session>();
        s->defaults = std::make_shared<FileDefaults>(prefs(), kDomain);
        enter(*s);
        s->history = std::make_unique<ClipboardHistory>(scheduler(), *s->defaults, s->pasteboard.get());
        s->history->setStoreFolder(store());
        s->history->start();
        return s;
    }
    // The services of that copy are the installed ones while it acts.
    void enter(Session& s) {
        platform::services().install<platform::Defaults>(s.defaults);
        platform::services().install<platform::Pasteboard>(s.pasteboard);
    }
    void close(std::unique_ptr<Session>& s) {
        enter(*s);
        s->history.reset();
        s.reset();
    }
    void copy(Session& s, const QList<Item>& items) {
        enter(s);
        s.pasteboard->writeItems(items);
        s.history->poll();
    }
    void copyText(Session& s, const QString& text) { copy(s, {Item{{"text/plain", text.toUtf8()}}}); }
    QStringList files(const QString& pattern) const {
        return QDir(store()).entryList({pattern}, QDir::Files);
    }

    QTemporaryDir dir;
};

TEST_F(ClipboardOnDiskTest, LargeCopiesLoseNoSettingAndNoEntryAtTheNextStart) {
    auto first = open();
    Settings settings(*first->defaults, *world.notifications);
    settings.set(true, Settings::Key::taskbarEnabled);
    settings.set(false, Settings::Key::languageSwitchEnabled);
    settings.setTaskbarHeight(56);
    settings.setForcedRussianWords({"ghbdtn"});
    const QStringList copied{"small before", bigText(12, 'a'), bigText(12, 'b'), bigText(12, 'c'),
                             "small after"};
    for (const QString& text : copied)
        copyText(*first, text);
    close(first);

    // The settings file stays far below what its reader takes.
    const QString domainFile = prefs() + "/" + kDomain + ".plist";
    EXPECT_LT(QFileInfo(domainFile).size(), 1024 * 1024);
    EXPECT_TRUE(QDir(prefs()).entryList({"*.damaged*"}).isEmpty());

    auto again = open();
    Settings reread(*again->defaults, *world.notifications);
    EXPECT_TRUE(reread.flag(Settings::Key::taskbarEnabled, false));
    EXPECT_FALSE(reread.flag(Settings::Key::languageSwitchEnabled, true));
    EXPECT_EQ(reread.taskbarHeight(), 56);
    EXPECT_EQ(reread.forcedRussianWords(), QStringList{"ghbdtn"});
    QStringList newestFirst = copied;
    std::reverse(newestFirst.begin(), newestFirst.end());
    ASSERT_EQ(again->history->entries().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(again->history->entries()[i] == newestFirst[i]) << i; // no 12 MiB diff printed
    QStringList rich;
    for (const RichEntry& e : again->history->richEntries())
        rich << e.text;
    EXPECT_TRUE(rich == newestFirst) << joined(describe(again->history->richEntries()));
    // One file per long text, shared by both histories.
    EXPECT_EQ(files("*.txt").size(), 3);

    // A long text leaves the store with the last history that held it.
    again->history->clearHistory();
    EXPECT_TRUE(files("*.txt").isEmpty());
}

// What an older version finds: the settings hold a string for every entry, the long ones cut and
// naming their file; and a stand-in whose file is gone is left out at start.
TEST_F(ClipboardOnDiskTest, LongTextsAreStoredAsACutStringThatNamesTheirFile) {
    auto s = open();
    const QString longText = bigText(1, 'x');
    copyText(*s, longText);
    copyText(*s, "short");
    close(s);

    auto stored = platform::PropertyList::readFile(prefs() + "/" + kDomain + ".plist");
    ASSERT_TRUE(stored.has_value());
    const QStringList texts = stored->toMap().value(ClipboardHistory::storeKey).toStringList();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "short");
    EXPECT_LT(texts[1].size(), 2000);
    EXPECT_TRUE(texts[1].startsWith(longText.left(1000)));
    const std::optional<QString> key = ClipboardStore::textKey(texts[1]);
    ASSERT_TRUE(key.has_value());
    QFile file(store() + "/" + *key + ".txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == longText.toUtf8());
    file.close();

    ASSERT_TRUE(file.remove());
    auto again = open();
    EXPECT_EQ(joined(again->history->entries()), "short");
    QStringList rich;
    for (const RichEntry& e : again->history->richEntries())
        rich << e.text;
    EXPECT_EQ(joined(rich), "short");
}

// Two sessions of one account, each with its own clipboard, copy in turn: every text and every
// picture of both is there at the next start, and each copy sees the other's entries.
TEST_F(ClipboardOnDiskTest, TwoCopiesSharingTheHomeFolderKeepEachOthersHistory) {
    auto a = open();
    auto b = open();
    QStringList texts;
    QSet<QString> images;
    for (int i = 0; i < 12; ++i) {
        Session& s = i % 2 == 0 ? *a : *b;
        if (i % 4 == 3) {
            copy(s, {Item{{"image/png", pngOf(3 + i, 2, qRgb(i, 0, 0))}}});
            images.insert(s.history->richEntries().first().id);
        } else {
            texts.prepend(QString("text %1 from %2").arg(i).arg(i % 2 == 0 ? "a" : "b"));
            copyText(s, texts.first());
        }
    }
    ASSERT_EQ(texts.size(), 9);
    ASSERT_EQ(images.size(), 3);

    // A copy's next save takes in the other's entries.
    b->history->store()->waitForWrites();
    copyText(*a, "last");
    a->history->store()->waitForWrites();
    enter(*a);
    EXPECT_EQ(joined(a->history->entries()), joined(QStringList{"last"} + texts));
    EXPECT_EQ(a->history->richEntries().size(), 13) << joined(describe(a->history->richEntries()));
    close(a);
    close(b);

    auto again = open();
    EXPECT_EQ(joined(again->history->entries()), joined(QStringList{"last"} + texts));
    QStringList richTexts, richImages;
    for (const RichEntry& e : again->history->richEntries())
        (e.kind == RichEntry::Kind::image ? richImages : richTexts)
            << (e.kind == RichEntry::Kind::image ? e.id : e.text);
    QStringList expectedTexts = QStringList{"last"} + texts, expectedImages = images.values();
    for (QStringList* list : {&richTexts, &richImages, &expectedTexts, &expectedImages})
        list->sort();
    EXPECT_EQ(joined(richTexts), joined(expectedTexts));
    EXPECT_EQ(joined(richImages), joined(expectedImages));
    for (const QString& id : images)
        EXPECT_TRUE(QFile::exists(store() + "/" + id + ".png")) << id.toStdString();
}

} // namespace
} // namespace tovrika::test
