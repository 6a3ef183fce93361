// The clipboard history on the simulated pasteboard and the virtual clock.
#include "clipboard/ClipboardHistory.h"
#include "platform/Defaults.h"
#include "platform/sim/SimPasteboard.h"
#include "support/SimFixture.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

namespace tovrika::test {
namespace {

using Item = platform::Pasteboard::Item;

QByteArray pngOf(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ClipboardHistoryTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::Pasteboard>(pasteboard);
        history = std::make_unique<ClipboardHistory>(scheduler(), *world.defaults, pasteboard.get());
        history->setStoreFolder(dir.path() + "/store");
    }
    // Another program copies; the next poll tick sees it.
    void copy(const QList<Item>& items) {
        pasteboard->writeItems(items);
        history->poll();
    }
    void copyText(const QString& text) { copy({Item{{"text/plain", text.toUtf8()}}}); }
    QStringList richTexts() const {
        QStringList out;
        for (const RichEntry& e : history->richEntries())
            out << (e.kind == RichEntry::Kind::text   ? "t:" + e.text
                    : e.kind == RichEntry::Kind::file ? "f:" + e.filePath
                                                      : QString("image"));
        return out;
    }
    platform::Defaults& defaults() { return *world.defaults; }
    QVariant storedTexts() { return defaults().object(ClipboardHistory::storeKey); }

    QTemporaryDir dir;
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::unique_ptr<ClipboardHistory> history;
};

TEST_F(ClipboardHistoryTest, WhatIsOnTheClipboardAtStartIsNotRecordedAndAChangeIsReadWhenAnnounced) {
    pasteboard->setString("before launch");
    history->start();
    // Nothing is timed: the history waits on the pasteboard's announcements alone.
    EXPECT_EQ(scheduler().pendingTimers(), 0u);
    scheduler().advance(5);
    EXPECT_TRUE(history->entries().isEmpty());
    pasteboard->setString("after");
    EXPECT_TRUE(history->entries().isEmpty()); // read on the next turn of the main queue
    scheduler().runPending();
    EXPECT_EQ(history->entries(), QStringList{"after"});

    // A burst of changes is read once, and finds the last of them.
    pasteboard->setString("one");
    pasteboard->setString("two");
    scheduler().runPending();
    EXPECT_EQ(history->entries(), (QStringList{"two", "after"}));

    // The history's own write back is announced too, but not recorded.
    history->copyString("own");
    scheduler().runPending();
    EXPECT_EQ(history->entries(), (QStringList{"two", "after"}));
}

TEST_F(ClipboardHistoryTest, RepeatedTextMovesToTheTopOfBothHistories) {
    history->start();
    copyText("a");
    copyText("b");
    copyText("a");
    EXPECT_EQ(history->entries(), (QStringList{"a", "b"}));
    EXPECT_EQ(richTexts(), (QStringList{"t:a", "t:b"}));
    EXPECT_EQ(storedTexts().toStringList(), (QStringList{"a", "b"}));
}

TEST_F(ClipboardHistoryTest, CapsOfThirtyTextsAndTwentyRichEntries) {
    history->start();
    for (int i = 1; i <= 31; ++i)
        copyText(QString::number(i));
    ASSERT_EQ(history->entries().size(), 30);
    EXPECT_EQ(history->entries().first(), "31");
    EXPECT_EQ(history->entries().last(), "2");
    EXPECT_EQ(storedTexts().toList().size(), 30);
    ASSERT_EQ(history->richEntries().size(), 20);
    EXPECT_EQ(history->richEntries().last().text, "12");
}

TEST_F(ClipboardHistoryTest, TwentyFirstEntryPushesOutTheOldestImageAndItsFile) {
    history->start();
    copy({Item{{"image/png", pngOf(3, 3, qRgb(1, 1, 1))}}});
    const QString firstImage = history->richEntries().first().id;
    history->store()->waitForWrites();
    ASSERT_TRUE(QFile::exists(history->store()->imagePath(firstImage)));
    for (int i = 0; i < 20; ++i)
        copyText(QString("t%1").arg(i));
    EXPECT_EQ(history->richEntries().size(), 20);
    history->store()->waitForWrites();
    EXPECT_FALSE(QFile::exists(history->store()->imagePath(firstImage)));
}

TEST_F(ClipboardHistoryTest, WhatEachKindOfCopyRecords) {
    struct Case {
        const char* name;
        QList<Item> items;
        QStringList rich;  // after the copy
        QStringList texts; // text history after the copy
    };
    const QByteArray twoFiles = "file:///home/u/a%20b.txt\r\nfile:///home/u/c.txt\r\n";
    const Case cases[] = {
        {"plain text", {Item{{"text/plain", "hello"}}}, {"t:hello"}, {"hello"}},
        {"empty text", {Item{{"text/plain", ""}}}, {}, {}},
        {"files with their names as text",
         {Item{{"text/uri-list", twoFiles}, {"text/plain", "a b.txt\nc.txt"}}},
         {"f:/home/u/a b.txt"},
         {"a b.txt\nc.txt"}},
        {"image and text", {Item{{"image/png", pngOf(2, 2, 0)}, {"text/plain", "alt"}}}, {"image"}, {"alt"}},
        {"unreadable image, no text", {Item{{"image/png", "not a png"}}}, {}, {}},
        {"nothing known", {Item{{"application/x-other", "x"}}}, {}, {}},
        {"password manager secret",
         {Item{{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}},
         {},
         {}},
        {"the suite's transient content",
         {Item{{"text/plain", "staged"}, {"application/x-tovrika-transient", "1"}}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history = std::make_unique<ClipboardHistory>(scheduler(), *world.defaults, pasteboard.get());
        history->setStoreFolder(dir.path() + "/" + c.name);
        defaults().remove(QString(ClipboardHistory::storeKey));
        history->start();
        copy(c.items);
        EXPECT_EQ(history->lastChangeCount(), pasteboard->changeCount());
        EXPECT_EQ(richTexts(), c.rich);
        EXPECT_EQ(history->entries(), c.texts);
    }
}

TEST_F(ClipboardHistoryTest, ConcealedItemLeavesNothingOnDisk) {
    history->start();
    copy({Item{{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}});
    copyText("visible");
    history->store()->waitForWrites();
    QFile index(dir.path() + "/store/index.json");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_FALSE(index.readAll().contains("hunter2"));
    EXPECT_FALSE(storedTexts().toStringList().contains("hunter2"));
}

TEST_F(ClipboardHistoryTest, SamePictureTwiceGivesTwoEntriesAndTwoFiles) {
    history->start();
    const QByteArray png = pngOf(5, 5, qRgb(200, 0, 0));
    copy({Item{{"image/png", png}}});
    copy({Item{{"image/png", png}}});
    history->store()->waitForWrites();
    ASSERT_EQ(history->richEntries().size(), 2);
    EXPECT_EQ(QDir(dir.path() + "/store").entryList({"*.png"}).size(), 2);
}

TEST_F(ClipboardHistoryTest, CopyBackIsNotRecordedAndMovesTheEntryToTheFront) {
    history->start();
    copyText("one");
    copy({Item{{"text/uri-list", "file:///tmp/f.txt\r\n"}}});
    copy({Item{{"image/png", pngOf(4, 2, qRgb(0, 90, 0))}}});
    copyText("two");
    const QList<RichEntry> before = history->richEntries();
    struct Case {
        int index;
        QByteArray type;
    };
    for (const Case& c : {Case{3, "text/plain"}, Case{3, "text/uri-list"}, Case{3, "image/png"}}) {
        const RichEntry entry = history->richEntries()[c.index];
        history->copyToPasteboard(entry);
        EXPECT_EQ(history->richEntries().first().id, entry.id);
        EXPECT_TRUE(pasteboard->items().first().contains(c.type)) << c.type.constData();
        history->poll();
        EXPECT_EQ(history->richEntries().size(), before.size());
        EXPECT_EQ(history->entries(), (QStringList{"two", "one"}));
    }
    // The image came back with its pixels.
    QImage back;
    ASSERT_TRUE(back.loadFromData(pasteboard->items().first().value("image/png")));
    EXPECT_EQ(back.size(), QSize(4, 2));
    EXPECT_EQ(back.pixel(1, 1), qRgb(0, 90, 0));
}

TEST_F(ClipboardHistoryTest, StartReadsBothStoredHistoriesAndIgnoresAForeignTextValue) {
    history->start();
    copyText("kept");
    copy({Item{{"image/png", pngOf(6, 4, 0)}}});
    history->store()->waitForWrites();

    auto again = std::make_unique<ClipboardHistory>(scheduler(), *world.defaults, pasteboard.get());
    again->setStoreFolder(dir.path() + "/store");
    again->start();
    EXPECT_EQ(again->entries(), QStringList{"kept"});
    ASSERT_EQ(again->richEntries().size(), 2);
    EXPECT_EQ(again->image(again->richEntries().first()).size(), QSize(6, 4));

    defaults().set(ClipboardHistory::storeKey, QVariantList{QString("a"), qlonglong(2)});
    auto third = std::make_unique<ClipboardHistory>(scheduler(), *world.defaults, pasteboard.get());
    third->setStoreFolder(dir.path() + "/store");
    third->start();
    EXPECT_TRUE(third->entries().isEmpty());
}

TEST_F(ClipboardHistoryTest, ClearEmptiesBothHistoriesAndTheStore) {
    history->start();
    copyText("a");
    copy({Item{{"image/png", pngOf(2, 2, 0)}}});
    history->clearHistory();
    EXPECT_TRUE(history->entries().isEmpty());
    EXPECT_TRUE(history->richEntries().isEmpty());
    EXPECT_FALSE(storedTexts().isValid());
    EXPECT_TRUE(QDir(dir.path() + "/store").entryList({"*.png"}).isEmpty());
}

} // namespace
} // namespace tovrika::test
