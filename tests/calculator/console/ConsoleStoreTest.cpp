// The console's saved state on disk: every save comes back after a restart, a save writes what it
// changed, and whatever a killed program left behind (a torn record, an unfinished snapshot) reads
// as the state of the last whole save.
#include "calculator/console/ConsoleStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace tovrika;

namespace {

QByteArray png(int tag) {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray::number(tag);
}

// n formula blocks "vK = K", each with an image, and the variables they define.
ConsoleState blocks(int n) {
    ConsoleState s;
    for (int k = 0; k < n; ++k) {
        const QString line = QStringLiteral("v%1 = %1").arg(k);
        ConsoleSpan span;
        span.start = s.log.text.size();
        span.length = line.size() + 2;
        span.blockUnit = k + 1;
        span.blockSource = line;
        s.log.spans.append(span);
        s.log.images.append({s.log.text.size() + line.size() + 1, png(k)});
        s.log.text += line + u'\n' + QChar::ObjectReplacementCharacter + u'\n';
        s.vars.insert(QStringLiteral("v%1").arg(k), k);
    }
    return s;
}

Result<bool> save(ConsoleStore& store, const ConsoleState& now) {
    static const int writer = 0;
    return store.save(now, consoletext::diff(store.saved().log, now.log), &writer);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile f(path);
    ASSERT_TRUE(f.open(mode));
    f.write(bytes);
}

// The folder's files as a killed program leaves them, in another folder (without the lock, which
// dies with the program).
QString copyOf(const QString& folder, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name != QLatin1String("lock")) QFile::copy(folder + u'/' + name, to + u'/' + name);
    return to;
}

ConsoleState reopened(const QString& folder) {
    ConsoleStore store(folder);
    EXPECT_TRUE(store.load());
    return store.saved();
}

} // namespace

class ConsoleStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath("console");
    int copies = 0;
    QString copy() { return copyOf(folder, dir.filePath(QStringLiteral("copy%1").arg(++copies))); }
};

TEST_F(ConsoleStoreTest, EverySaveComesBackAfterARestart) {
    QList<ConsoleState> states;
    ConsoleState s = blocks(3);
    s.history = {"v0 = 0"};
    states << s;
    s = blocks(4);
    s.vars.remove("v0");
    s.vars.insert("v1", 11);
    s.vars.insert("big", std::numeric_limits<double>::infinity());
    s.funcs.insert("f", "x^2");
    s.hiddenFrames.insert(4, ConsoleText{"frame", {}, {}});
    s.history << "v3 = 3";
    states << s;
    for (int i = 0; i < 200; ++i)
        s.history << QString::number(i);
    s.history = s.history.mid(s.history.size() - 200);
    s.commands = {"x", "y"};
    s.aligns = {"l", "c"};
    states << s;
    // The history keeps its last 200 entries: the first goes as a new one comes.
    s.history = s.history.mid(1) << "new";
    s.commands.insert(1, "between");
    s.aligns.insert(1, "r");
    s.hiddenFrames.remove(4);
    s.hiddenFrames.insert(5, ConsoleText{"other", {}, {}});
    s.funcs.clear();
    s.light = false;
    s.log.text.replace(0, 6, "w0 = 7");
    s.log.images[1].png = png(99);
    states << s;

    {
        ConsoleStore store(folder);
        EXPECT_FALSE(store.load()); // nothing saved yet
        for (const ConsoleState& state : states) {
            ASSERT_TRUE(save(store, state).ok());
            EXPECT_EQ(store.saved(), state);
            // As a killed program leaves it: the journal alone.
            EXPECT_EQ(reopened(copy()), state);
        }
    }
    // Closed: the journal is folded into a snapshot.
    EXPECT_TRUE(QFile::exists(folder + "/snapshot-1.json"));
    EXPECT_EQ(reopened(folder), states.last());
}

TEST_F(ConsoleStoreTest, ASaveWritesWhatChangedOnly) {
    ConsoleStore store(folder);
    store.load();
    ASSERT_TRUE(save(store, blocks(200)).ok());
    const qint64 whole = store.journalBytes();
    ConsoleState more = blocks(201);
    ASSERT_TRUE(save(store, more).ok());
    const qint64 oneBlock = store.journalBytes() - whole;
    EXPECT_LT(oneBlock, whole / 100) << "one block among 200 wrote " << oneBlock << " of " << whole
                                     << " bytes";
    const QByteArray lastRecord = readAll(folder + "/journal-0.log").split('\n').at(1);
    EXPECT_TRUE(lastRecord.contains("v200 = 200"));
    EXPECT_FALSE(lastRecord.contains("v199")) << lastRecord.constData();
    // Nothing changed: nothing written.
    ASSERT_TRUE(save(store, more).ok());
    EXPECT_EQ(store.journalBytes() - whole, oneBlock);
}

TEST_F(ConsoleStoreTest, ATornOrDamagedRecordEndsTheJournal) {
    const ConsoleState first = blocks(2), second = blocks(3), third = blocks(4);
    ConsoleStore store(folder);
    store.load();
    ASSERT_TRUE(save(store, first).ok());
    ASSERT_TRUE(save(store, second).ok());
    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"half a record, killed while writing", R"({"seq":3,"text":{"at":0,)"},
        {"a whole record but no line feed", R"({"seq":3,"light":false})"},
        {"a record out of order", "{\"seq\":7,\"light\":false}\n"},
        {"a record that does not fit the text", "{\"seq\":3,\"text\":{\"at\":9999,\"remove\":0,\"insert\":"
                                                "{\"text\":\"x\"}}}\n{\"seq\":4,\"light\":false}\n"},
        {"a field no version writes", "{\"seq\":3,\"colour\":1}\n"},
        {"not JSON", "\x01\x02\n"},
    };
    for (const auto& c : cases) {
        const QString killed = copy();
        const qint64 good = QFileInfo(killed + "/journal-0.log").size();
        writeAll(killed + "/journal-0.log", c.tail, QIODevice::Append);
        {
            ConsoleStore again(killed);
            ASSERT_TRUE(again.load()) << c.name;
            EXPECT_EQ(again.saved(), second) << c.name;
            EXPECT_EQ(QFileInfo(killed + "/journal-0.log").size(), good) << c.name << ": the damage stays";
            // The next save follows the last whole record, and reads back.
            ASSERT_TRUE(save(again, third).ok()) << c.name;
            EXPECT_EQ(reopened(copyOf(killed, killed + "-next")), third) << c.name;
        }
    }
}

TEST_F(ConsoleStoreTest, PartialSnapshotsAKilledWriterLeftAreRemovedAtStart) {
    QDir().mkpath(folder);
    // A snapshot of text the user cleared afterwards, never finished.
    writeAll(folder + "/snapshot-2.json.new-4242-0",
             "{\"format\":\"tovrika-console-state\",\"document\":\"secret");
    writeAll(folder + "/snapshot-1.json.new-1-7", "");
    writeAll(folder + "/notes.txt", "not the store's");
    ConsoleStore store(folder);
    EXPECT_FALSE(store.load());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"lock", "notes.txt"}));
}

TEST_F(ConsoleStoreTest, ASnapshotThatWasNeverFinishedLosesNothing) {
    ConsoleStore store(folder);
    store.load();
    ASSERT_TRUE(save(store, blocks(2)).ok());
    ASSERT_TRUE(save(store, blocks(3)).ok());
    const QByteArray firstJournal = readAll(folder + "/journal-0.log");
    store.compact();
    store.waitForWrites();
    // The snapshot replaces what came before it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"lock", "snapshot-1.json"}));
    ASSERT_TRUE(save(store, blocks(4)).ok());

    // Killed while the snapshot was being written: the old journal, the new one, half a snapshot.
    const QString killed = dir.filePath("killed");
    QDir().mkpath(killed);
    writeAll(killed + "/journal-0.log", firstJournal);
    QFile::copy(folder + "/journal-1.log", killed + "/journal-1.log");
    writeAll(killed + "/snapshot-1.json.new-4242-0", readAll(folder + "/snapshot-1.json").left(100));
    EXPECT_EQ(reopened(killed), blocks(4));
    EXPECT_EQ(reopened(copy()), blocks(4));
}

TEST_F(ConsoleStoreTest, ClearedTextLeavesTheFolderWithTheNextSnapshot) {
    ConsoleStore store(folder);
    store.load();
    ConsoleState secret = blocks(1);
    secret.log.text = "the secret formula\n";
    secret.log.spans.clear();
    secret.log.images.clear();
    secret.history = {"the secret formula"};
    ASSERT_TRUE(save(store, secret).ok());
    ConsoleState cleared;
    cleared.log.text = "— project cleared —\n";
    ASSERT_TRUE(save(store, cleared).ok());
    store.compact();
    store.waitForWrites();
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        EXPECT_FALSE(readAll(folder + u'/' + name).contains("secret")) << name.toStdString();
    EXPECT_EQ(reopened(copy()), cleared);
}

TEST_F(ConsoleStoreTest, OnlyOneStoreWritesAFolder) {
    ConsoleStore first(folder);
    first.load();
    ASSERT_TRUE(save(first, blocks(1)).ok());
    ConsoleStore second(folder);
    EXPECT_FALSE(second.load());
    EXPECT_FALSE(second.usable());
    EXPECT_FALSE(save(second, blocks(2)).ok());
    EXPECT_TRUE(save(first, blocks(2)).ok());
    EXPECT_EQ(reopened(copy()), blocks(2));
}

TEST_F(ConsoleStoreTest, AFolderThatCannotBeMadeIsNotUsed) {
    writeAll(folder, "a file where the folder should be");
    ConsoleStore store(folder);
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.usable());
    EXPECT_FALSE(save(store, blocks(1)).ok());
}
