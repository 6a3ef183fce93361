// Paste to file on the simulated pasteboard, event taps and virtual clock.
#include "clipboard/PasteToFile.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimPasteboard.h"
#include "support/SimFixture.h"
#include "support/doubles/RecordingShellActions.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QUrl>

namespace tovrika::test {
namespace {

using Item = platform::Pasteboard::Item;

QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(20, 40, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PasteToFileTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::Pasteboard>(pasteboard);
        platform::services().install<platform::EventTaps>(taps);
        scheduler().setCurrentDateTime(QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7)));
        QDir(PasteToFile::stagingDir()).removeRecursively();
    }
    QString stagedPath() const {
        const QByteArray list = pasteboard->items().value(0).value("text/uri-list");
        return QUrl::fromEncoded(list.trimmed()).toLocalFile();
    }
    QStringList messages() const { return shell->log->calls; }
    // What the file manager does with the pasted file: reads it, to copy it into its folder.
    void fileManagerReads(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.readAll();
        file.close();
        // The kernel's notice of the read comes on the event loop.
        QElapsedTimer clock;
        clock.start();
        const qsizetype before = messages().size();
        while (messages().size() == before && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<platform::sim::SimEventTaps> taps = std::make_shared<platform::sim::SimEventTaps>(world);
    std::shared_ptr<RecordingShellActions> shell = std::make_shared<RecordingShellActions>();
};

TEST_F(PasteToFileTest, StagesPicturesAsJpegAndTextsAsMarkdown) {
    struct Case {
        const char* name;
        QList<Item> items;
        QString file;    // file name in the staging folder, empty when nothing is staged
        QString message; // the on-screen message after the paste
    };
    const Case cases[] = {
        {"picture and text",
         {Item{{"image/png", png(8, 6)}, {"text/plain", "alt"}}},
         "2025-01-31_09-05-07.jpg",
         "Pasted image as JPG"},
        {"text only", {Item{{"text/plain", "hello"}}}, "2025-01-31_09-05-07.md", "Pasted text as MD"},
        {"unreadable picture falls back to the text",
         {Item{{"image/png", "junk"}, {"text/plain", "t"}}},
         "2025-01-31_09-05-07.md",
         "Pasted text as MD"},
        {"empty text", {Item{{"text/plain", ""}}}, "", "Clipboard is empty"},
        {"nothing", {}, "", "Clipboard is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(PasteToFile::stagingDir()).removeRecursively();
        shell->log->calls.clear();
        taps->posted.clear();
        scheduler().setCurrentDateTime(QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7)));
        pasteboard->writeItems(c.items);
        const qint64 before = pasteboard->changeCount();
        PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
        if (c.file.isEmpty()) {
            EXPECT_EQ(pasteboard->changeCount(), before); // the clipboard is not touched
            EXPECT_EQ(messages(), QStringList{"showMessage(" + c.message + ")"});
            scheduler().advance(1);
            EXPECT_TRUE(taps->posted.isEmpty());
            continue;
        }
        const QString staged = stagedPath();
        EXPECT_EQ(staged, PasteToFile::stagingDir() + "/" + c.file);
        EXPECT_TRUE(platform::Pasteboard::isConcealedOrTransient(pasteboard->items()));
        scheduler().advance(0.12);
        // Said once the file manager has read the file, not before.
        EXPECT_EQ(messages(), QStringList{});
        fileManagerReads(staged);
        EXPECT_EQ(messages(), QStringList{"showMessage(" + c.message + ")"});
        scheduler().advance(0.6);
    }
}

TEST_F(PasteToFileTest, TextFileHoldsExactlyTheTextAndJpegThePicture) {
    pasteboard->setString("hello");
    PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
    QFile md(stagedPath());
    ASSERT_TRUE(md.open(QIODevice::ReadOnly));
    EXPECT_EQ(md.readAll(), QByteArray("hello"));
    scheduler().advance(1);

    pasteboard->writeItems({Item{{"image/png", png(33, 21)}}});
    PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
    QImage jpeg(stagedPath(), "JPG");
    EXPECT_EQ(jpeg.size(), QSize(33, 21));
    EXPECT_NEAR(qBlue(jpeg.pixel(10, 10)), 200, 6);
    EXPECT_EQ(QFileInfo(PasteToFile::stagingDir()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(PasteToFileTest, TwoPastesInOneSecondKeepBothFiles) {
    QStringList paths;
    for (const char* text : {"first", "second", "third"}) {
        scheduler().setCurrentDateTime(QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7, 300)));
        pasteboard->setString(text);
        PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
        paths << stagedPath();
        scheduler().advance(0.72);
    }
    EXPECT_EQ(paths, (QStringList{PasteToFile::stagingDir() + "/2025-01-31_09-05-07.md",
                                  PasteToFile::stagingDir() + "/2025-01-31_09-05-07-2.md",
                                  PasteToFile::stagingDir() + "/2025-01-31_09-05-07-3.md"}));
    QFile first(paths[0]);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("first"));
}

TEST_F(PasteToFileTest, PastesWithTheTaggedCommandVThenRestoresTheClipboardItemByItem) {
    const QList<Item> before = {Item{{"text/plain", "keep me"}, {"text/html", "<b>keep me</b>"}}};
    pasteboard->writeItems(before);
    PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
    scheduler().advance(0.11);
    EXPECT_TRUE(taps->posted.isEmpty());
    scheduler().advance(0.01);
    ASSERT_EQ(taps->posted.size(), 2);
    EXPECT_TRUE(taps->posted[0].isKeyDown());
    EXPECT_FALSE(taps->posted[1].isKeyDown());
    for (const platform::Event& e : taps->posted) {
        EXPECT_EQ(e.keyCode(), platform::KeyCode::V);
        EXPECT_EQ(e.flags(), platform::EventFlags::Command);
        EXPECT_EQ(e.sourceUserData(), 0x54564B53);
    }
    // A busy file manager reads the clipboard late: the staged file stays until it has taken it.
    scheduler().advance(PasteToFile::takeLimit - 0.5);
    QCoreApplication::processEvents();
    const QString staged = stagedPath();
    ASSERT_FALSE(staged.isEmpty());
    fileManagerReads(staged);
    ASSERT_EQ(pasteboard->items().size(), 1);
    Item restored = pasteboard->items().first();
    // Marked so the clipboard history does not record it a second time.
    EXPECT_TRUE(platform::Pasteboard::isConcealedOrTransient(pasteboard->items()));
    restored.remove(platform::Pasteboard::transientMarker);
    EXPECT_EQ(restored, before.first());
}

// A paste that no program takes (nothing in front accepts a file) is not reported as done: no
// message, one log line, and the clipboard is put back all the same.
TEST_F(PasteToFileTest, APasteNobodyTakesSaysNothingDone) {
    pasteboard->setString("left alone");
    PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
    const QString staged = stagedPath();
    scheduler().advance(0.12);
    ASSERT_EQ(taps->posted.size(), 2);
    scheduler().advance(PasteToFile::takeLimit);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(), QStringList{});
    EXPECT_TRUE(log().contains("Tovrika PasteToFile: no program took the staged file " + staged));
    EXPECT_EQ(pasteboard->string(), QString("left alone"));
    // A read after the limit says nothing either.
    QFile late(staged);
    ASSERT_TRUE(late.open(QIODevice::ReadOnly));
    late.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages(), QStringList{});
}

TEST_F(PasteToFileTest, WhatTheUserCopiesBeforeTheRestoreStays) {
    pasteboard->setString("old");
    PasteToFile::run(*shell, scheduler(), pasteboard.get(), taps.get());
    scheduler().advance(0.3);
    pasteboard->setString("copied meanwhile");
    scheduler().advance(1);
    EXPECT_EQ(pasteboard->string(), QString("copied meanwhile"));
}

TEST_F(PasteToFileTest, FileManagersAndFileableContent) {
    struct Case {
        QString name;
        QString bundle;
        bool fileManager;
    };
    const Case cases[] = {
        {"Finder", "", true},
        {"Total COMMANDER", "", true},
        {"", "/Applications/Finder.app", true},
        {"Files", "", true},
        {"Profiles", "", false},
        {"Text Editor", "/x/Text Editor.app", false},
        {"org.gnome.Nautilus", "", true},
        {"Marta", "", true},
    };
    EXPECT_FALSE(PasteToFile::isFrontmostFileManager(*world.workspace)); // no frontmost application
    qint64 pid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        platform::RunningApplication app;
        app.pid = ++pid;
        app.name = c.name;
        app.bundlePath = c.bundle;
        world.workspace->launch(app);
        world.workspace->activate(app.pid);
        EXPECT_EQ(PasteToFile::isFrontmostFileManager(*world.workspace), c.fileManager);
    }
    struct Content {
        const char* name;
        QList<Item> items;
        bool fileable;
    };
    const Content contents[] = {
        {"copied file", {Item{{"text/uri-list", "file:///a\r\n"}, {"text/plain", "a"}}}, false},
        {"png", {Item{{"image/png", png(2, 2)}}}, true},
        {"tiff", {Item{{"image/tiff", "x"}}}, true},
        {"text", {Item{{"text/plain", "x"}}}, true},
        {"empty text", {Item{{"text/plain", ""}}}, false},
        {"html only", {Item{{"text/html", "<p>"}}}, false},
    };
    for (const Content& c : contents) {
        SCOPED_TRACE(c.name);
        pasteboard->writeItems(c.items);
        EXPECT_EQ(PasteToFile::clipboardHasFileableContent(pasteboard.get()), c.fileable);
    }
}

// What the event tap asks before it pastes as a file.
class PasteToFileFrontTest : public SimFixture {
protected:
    void front(const QString& name, const QString& bundlePath = {}) {
        platform::RunningApplication app;
        app.pid = 77;
        app.name = name;
        app.bundlePath = bundlePath;
        app.active = true;
        world.workspace->launch(app);
    }
};

TEST_F(PasteToFileFrontTest, FileManagerInFront) {
    EXPECT_FALSE(PasteToFile::isFrontmostFileManager(*world.workspace));
    front("Finder");
    EXPECT_TRUE(PasteToFile::isFrontmostFileManager(*world.workspace));
    world.workspace->terminate(77);
    front("Text Editor", "/Applications/Text Editor.app");
    EXPECT_FALSE(PasteToFile::isFrontmostFileManager(*world.workspace));
    world.workspace->terminate(77);
    front("Dateien", "/usr/share/Nautilus.app");
    EXPECT_TRUE(PasteToFile::isFrontmostFileManager(*world.workspace));
}

TEST_F(PasteToFileFrontTest, FileableClipboardContent) {
    auto pasteboard = std::make_shared<platform::sim::SimPasteboard>();
    platform::install<platform::Pasteboard>(pasteboard);
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent(pasteboard.get()));
    pasteboard->setString("");
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent(pasteboard.get()));
    pasteboard->setString("notes");
    EXPECT_TRUE(PasteToFile::clipboardHasFileableContent(pasteboard.get()));
    pasteboard->writeItems({{{"image/png", QByteArray("\x89PNG")}}});
    EXPECT_TRUE(PasteToFile::clipboardHasFileableContent(pasteboard.get()));
    pasteboard->writeItems(
        {{{"text/uri-list", QByteArray("file:///home/u/a.png\r\n")}, {"image/png", QByteArray("x")}}});
    EXPECT_FALSE(PasteToFile::clipboardHasFileableContent(pasteboard.get()));
}

} // namespace
} // namespace tovrika::test
