// The console's saved state on disk: every save comes back after a restart, a save writes what it
// changed, and whatever a killed program left behind (a torn record, an unfinished snapshot) reads
// as the state of the last whole save.
#include "calculator/console/ConsoleStore.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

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

bool isRegular(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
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

TEST_F(ConsoleStoreTest, ARecordCutShortByAKillIsCutOff) {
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
        {"a stray byte at the end", "\x01"},
    };
    for (const auto& c : cases) {
        const QString killed = copy();
        const qint64 good = QFileInfo(killed + "/journal-0.log").size();
        writeAll(killed + "/journal-0.log", c.tail, QIODevice::Append);
        {
            ConsoleStore again(killed);
            ASSERT_TRUE(again.load()) << c.name;
            EXPECT_EQ(again.saved(), second) << c.name;
            EXPECT_EQ(QFileInfo(killed + "/journal-0.log").size(), good) << c.name << ": the cut part stays";
            EXPECT_FALSE(again.takeDamagedCopy()) << c.name << ": a kill is no damage";
            // The next save follows the last whole record, and reads back.
            ASSERT_TRUE(save(again, third).ok()) << c.name;
            EXPECT_EQ(reopened(copyOf(killed, killed + "-next")), third) << c.name;
        }
    }
}

namespace {

// The state after n lines entered one by one: each a block with its image, its variable and its
// history entry.
ConsoleState entered(int n) {
    ConsoleState s = blocks(n);
    for (int k = 0; k < n; ++k)
        s.history << QStringLiteral("v%1 = %1").arg(k);
    return s;
}

QStringList sources(const ConsoleText& text) {
    QStringList out;
    for (const ConsoleSpan& span : text.spans)
        if (span.blockSource) out << *span.blockSource;
    return out;
}

// The entered lines a state holds, as the document, the variables and the history show them.
struct Kept {
    QStringList blocks;
    QStringList vars;
    QStringList history;
    bool operator==(const Kept&) const = default;
};

Kept kept(const ConsoleState& s) {
    Kept k{sources(s.log), {}, s.history};
    for (auto it = s.vars.begin(); it != s.vars.end(); ++it)
        k.vars << it.key();
    k.vars.sort();
    return k;
}

std::ostream& operator<<(std::ostream& out, const Kept& k) {
    return out << k.blocks.size() << " blocks, " << k.vars.size() << " variables, " << k.history.size()
               << " history entries";
}

} // namespace

// 30 lines entered; one record of the journal is then damaged. Unknown fields are ignored, and
// everything that can be applied is: the loss is at most the record that does not read. The
// journal's bytes are copied aside and the store tells it once.
TEST_F(ConsoleStoreTest, ADamagedRecordLosesOnlyWhatCannotBeApplied) {
    const int lines = 30;
    QByteArray journal; // as the 30 saves left it (closing folds it)
    {
        ConsoleStore store(folder);
        store.load();
        for (int n = 1; n <= lines; ++n)
            ASSERT_TRUE(save(store, entered(n)).ok());
        journal = readAll(folder + "/journal-0.log");
    }
    const ConsoleState all = entered(lines);
    // Without the line the damaged record entered: the block, its variable, its history entry.
    ConsoleState withoutLine4 = all;
    withoutLine4.vars.remove("v4");
    withoutLine4.history.removeAt(4);
    withoutLine4.log = blocks(4).log;
    for (int k = 5; k < lines; ++k) {
        const ConsoleText next = blocks(k + 1).log;
        const qsizetype start = blocks(k).log.text.size();
        ASSERT_TRUE(consoletext::apply(
            withoutLine4.log,
            {withoutLine4.log.text.size(), 0, consoletext::slice(next, start, next.text.size() - start)}));
    }
    ASSERT_EQ(sources(withoutLine4.log).size(), lines - 1);
    const struct {
        const char* name;
        std::function<void(QList<QByteArray>&)> damage;
        const ConsoleState& expected;
        bool damaged;
    } cases[] = {
        {"a field a newer version adds",
         [](QList<QByteArray>& r) { r[4].insert(1, "\"colour\":{\"x\":1},"); }, all, false},
        {"a newer version's field inside a change",
         [](QList<QByteArray>& r) { r[4].replace("\"remove\":", "\"anchor\":7,\"remove\":"); }, all, false},
        {"a record out of order", [](QList<QByteArray>& r) { r[4].replace("\"seq\":5", "\"seq\":9"); }, all,
         false},
        {"a stray line between two records", [](QList<QByteArray>& r) { r.insert(4, "\x01"); }, all, true},
        {"an offset out of range",
         [](QList<QByteArray>& r) {
             const qsizetype at = r[4].indexOf("\"at\":");
             r[4].insert(at + 5, "9999");
         },
         all, true},
        {"a stray byte inside a record", [](QList<QByteArray>& r) { r[4].insert(r[4].size() / 2, '\x01'); },
         withoutLine4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = dir.filePath(QStringLiteral("damaged%1").arg(++copies));
        QDir().mkpath(damaged);
        QList<QByteArray> records = journal.split('\n');
        ASSERT_EQ(records.size(), lines + 1);
        records.removeLast(); // after the last line feed
        c.damage(records);
        const QByteArray bytes = records.join('\n') + '\n';
        writeAll(damaged + "/journal-0.log", bytes);
        {
            ConsoleStore store(damaged);
            ASSERT_TRUE(store.load());
            EXPECT_EQ(kept(store.saved()), kept(c.expected));
            EXPECT_EQ(store.saved(), c.expected);
            const auto copy = store.takeDamagedCopy();
            EXPECT_EQ(copy.has_value(), c.damaged);
            if (copy) {
                EXPECT_EQ(readAll(*copy), bytes) << "the journal's bytes are kept aside";
            }
            EXPECT_FALSE(store.takeDamagedCopy()) << "told once";
        }
        // Folded when it was read: not read, nor told, again.
        ConsoleStore again(damaged);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.saved(), c.expected);
        EXPECT_FALSE(again.takeDamagedCopy());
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
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"journal-1.log", "lock", "snapshot-1.json"}));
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

namespace {

// One more line entered in a copy's state: a block "name = n" at the end, its variable and its
// history entry.
void enterLine(ConsoleState& s, const QString& name, int n) {
    const QString line = QStringLiteral("%1 = %2").arg(name).arg(n);
    ConsoleSpan span;
    span.start = s.log.text.size();
    span.length = line.size() + 1;
    span.blockUnit = n + 1;
    span.blockSource = line;
    s.log.spans.append(span);
    s.log.text += line + u'\n';
    s.vars.insert(name, n);
    s.history << line;
}

} // namespace

// Two copies of the program of one account (two stores on one folder, each with its own lock
// file handle, as two processes have) enter lines in turn: every line of both is kept, in the
// order they were saved, and each copy's saves still describe its own console.
TEST_F(ConsoleStoreTest, TwoCopiesOfTheProgramKeepEveryLineOfBoth) {
    ConsoleStore first(folder), second(folder);
    EXPECT_FALSE(first.load());
    EXPECT_FALSE(second.load());
    ASSERT_TRUE(second.usable());
    ConsoleState a, b;
    QStringList order;
    for (int i = 0; i < 10; ++i) {
        enterLine(a, QStringLiteral("a%1").arg(i), i);
        ASSERT_TRUE(save(first, a).ok()) << i;
        EXPECT_EQ(first.saved(), a) << "the copy's own console";
        enterLine(b, QStringLiteral("b%1").arg(i), i);
        ASSERT_TRUE(save(second, b).ok()) << i;
        EXPECT_EQ(second.saved(), b);
        order << QStringLiteral("a%1 = %1").arg(i) << QStringLiteral("b%1 = %1").arg(i);
    }
    // Killed now, or closed: the folder holds both.
    for (const ConsoleState& state : {reopened(copy()), second.stored()}) {
        EXPECT_EQ(sources(state.log), order);
        EXPECT_EQ(state.history, order);
        EXPECT_EQ(state.vars.size(), 20);
    }
    // A change of an old line by one copy is put where that line is in the merged document.
    ConsoleState changed = a;
    changed.log.text.replace(0, 1, QStringLiteral("A"));
    ASSERT_TRUE(save(first, changed).ok());
    EXPECT_TRUE(reopened(copy()).log.text.startsWith(QStringLiteral("A0 = 0\nb0 = 0\n")))
        << reopened(copy()).log.text.left(40).toStdString();
}

// The consoles of two windows share one store: each saves what it entered on top of the other's
// saves, and a save one could not make while another copy held the folder is made later, though
// the other console saved meanwhile and the first one's window is closed by then.
TEST_F(ConsoleStoreTest, ConsolesOfOneStoreKeepEveryLineOfEach) {
    const int first = 1, second = 2;
    auto saveAs = [](ConsoleStore& store, const ConsoleState& now, const void* writer) {
        return store.save(now, consoletext::diff(store.saved(writer).log, now.log), writer);
    };
    QStringList order;
    {
        ConsoleStore store(folder);
        EXPECT_FALSE(store.load());
        ConsoleState a, b;
        for (int i = 0; i < 5; ++i) {
            for (auto [state, writer, name] : {std::tuple{&a, &first, "a"}, std::tuple{&b, &second, "b"}}) {
                enterLine(*state, QStringLiteral("%1%2").arg(name).arg(i), i);
                if (i == 4 && writer == &first) {
                    platform::FileLock other(folder + "/lock");
                    ASSERT_TRUE(other.acquire(0));
                    EXPECT_FALSE(saveAs(store, *state, writer).ok());
                    continue;
                }
                ASSERT_TRUE(saveAs(store, *state, writer).ok()) << name << i;
                EXPECT_EQ(store.saved(writer), *state) << "each console's saved state is its own";
                order << QStringLiteral("%1%2 = %2").arg(name).arg(i);
            }
        }
        store.release(&first);
    }
    order << QStringLiteral("a4 = 4");
    const ConsoleState state = reopened(folder);
    EXPECT_EQ(sources(state.log), order);
    EXPECT_EQ(state.history, order);
    EXPECT_EQ(state.vars.size(), 10);
}

namespace {

QByteArray outputOf(const QString& line) {
    return png(0) + line.toUtf8();
}

// A block as a console numbers it: its line, then its output (an image), all under its id; with a
// hidden frame, the frame keyed by the id and carrying it too.
void enterBlock(ConsoleState& s, const QString& line, qint64 id, bool hideFrame) {
    ConsoleSpan span;
    span.start = s.log.text.size();
    span.length = line.size() + 2;
    span.blockUnit = id;
    span.blockSource = line;
    s.log.spans.append(span);
    s.log.images.append({s.log.text.size() + line.size() + 1, outputOf(line)});
    s.log.text += line + u'\n' + QChar::ObjectReplacementCharacter + u'\n';
    s.history << line;
    if (hideFrame) {
        ConsoleSpan framed;
        framed.length = line.size() + 2;
        framed.blockUnit = id;
        framed.blockFrame = true;
        s.hiddenFrames.insert(id, ConsoleText{QStringLiteral("[%1]").arg(line), {framed}, {}});
    }
}

// Each block's line with its output, frame and id, checked: every id once, every output and frame
// with the line that made it.
QMap<QString, qint64> checkedBlocks(const ConsoleState& s) {
    QMap<QString, qint64> out;
    QSet<qint64> ids;
    for (const ConsoleSpan& span : s.log.spans) {
        if (!span.blockUnit) continue;
        const QString line = span.blockSource.value_or(QString());
        EXPECT_FALSE(ids.contains(*span.blockUnit))
            << "id " << *span.blockUnit << " again at " << line.toStdString();
        ids.insert(*span.blockUnit);
        out.insert(line, *span.blockUnit);
        for (const ConsoleImage& image : s.log.images) {
            if (image.position >= span.start && image.position < span.start + span.length) {
                EXPECT_TRUE(image.png.startsWith(outputOf(line)))
                    << line.toStdString() << " shows another output";
            }
        }
    }
    for (auto it = s.hiddenFrames.begin(); it != s.hiddenFrames.end(); ++it) {
        const QString line = out.key(it.key());
        EXPECT_EQ(it.value().text, QStringLiteral("[%1]").arg(line)) << "the frame of block " << it.key();
        for (const ConsoleSpan& span : it.value().spans)
            EXPECT_EQ(span.blockUnit, it.key());
    }
    return out;
}

} // namespace

// Two copies number their new blocks alike (each after the largest id it has seen), and both save
// into one folder: every block keeps one id of its own, with its output and its hidden frame, and
// a later change of a block a copy had to renumber goes to that block.
TEST_F(ConsoleStoreTest, BlocksOfTwoCopiesKeepAnIdEachWithTheirOutputs) {
    ConsoleStore first(folder), second(folder);
    first.load();
    second.load();
    ConsoleState a, b;
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        for (auto [state, store, name] : {std::tuple{&a, &first, "a"}, std::tuple{&b, &second, "b"}}) {
            const QString line = QStringLiteral("%1%2 = %2").arg(name).arg(i);
            enterBlock(*state, line, i + 1, i % 2 == 0);
            ASSERT_TRUE(save(*store, *state).ok()) << line.toStdString();
            EXPECT_EQ(store->saved(), *state) << "the copy's own console keeps its own ids";
            order << line;
        }
    }
    // The second copy's first block shows a new output, and its second block's frame is hidden.
    b.log.images[0].png = outputOf("b0 = 0") + "again";
    ConsoleSpan framed;
    framed.length = 8;
    framed.blockUnit = 2;
    b.hiddenFrames.insert(2, ConsoleText{"[b1 = 1]", {framed}, {}});
    ASSERT_TRUE(save(second, b).ok());

    for (const ConsoleState& state : {reopened(copy()), second.stored()}) {
        EXPECT_EQ(sources(state.log), order);
        const QMap<QString, qint64> ids = checkedBlocks(state);
        EXPECT_EQ(ids.size(), order.size());
        EXPECT_EQ(state.hiddenFrames.size(), 7);
        const auto b0 = std::find_if(state.log.images.begin(), state.log.images.end(),
                                     [](const ConsoleImage& image) { return image.png.endsWith("again"); });
        ASSERT_NE(b0, state.log.images.end());
        EXPECT_LT(b0->position, state.log.text.indexOf(QStringLiteral("a1 = 1")));
        EXPECT_GT(b0->position, state.log.text.indexOf(QStringLiteral("b0 = 0")));
    }
}

// A copy that cannot have the folder in time leaves its save to the next one: nothing is lost.
TEST_F(ConsoleStoreTest, ASaveThatCannotWaitIsMadeByTheNext) {
    ConsoleStore store(folder);
    store.load();
    ASSERT_TRUE(save(store, blocks(1)).ok());
    {
        platform::FileLock other(folder + "/lock");
        ASSERT_TRUE(other.acquire(0));
        EXPECT_FALSE(save(store, blocks(2)).ok());
        EXPECT_EQ(store.saved(), blocks(1));
    }
    ASSERT_TRUE(save(store, blocks(3)).ok());
    EXPECT_EQ(reopened(copy()), blocks(3));
}

// Another copy of the program holds the folder's lock when this one starts: the start does not
// wait. It shows the folder as it reads without the lock, keeps its saves, and when the holder
// closes the lock makes them on top of what was saved meanwhile. The wait is told once, with the
// process the lock file names (here this one: the holder is a lock of this process).
TEST_F(ConsoleStoreTest, AStartWhileAnotherCopyHoldsTheLockKeepsItsSavesUntilItFrees) {
    ConsoleState mine;
    enterLine(mine, "a", 0);
    {
        ConsoleStore before(folder);
        before.load();
        ASSERT_TRUE(save(before, mine).ok());
    }
    auto other = std::make_unique<platform::FileLock>(folder + "/lock");
    ASSERT_TRUE(other->acquire(0));

    ConsoleStore store(folder);
    QEventLoop loop;
    int taken = 0;
    store.onLockTaken([&] {
        ++taken;
        loop.quit();
    });
    QElapsedTimer started;
    started.start();
    EXPECT_TRUE(store.load()) << "the saved console reads without its lock";
    EXPECT_LT(started.elapsed(), 10000) << "the start waited for the lock";
    EXPECT_EQ(store.saved(), mine);
    const auto problem = store.lockProblem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, ConsoleStore::LockProblem::held);
    EXPECT_EQ(problem->holder, qint64(::getpid()));
    EXPECT_EQ(problem->path, folder + "/lock");
    EXPECT_TRUE(store.lockProblem()) << "told while the store waits";

    for (int i = 1; i <= 3; ++i) {
        enterLine(mine, QStringLiteral("a%1").arg(i), i);
        EXPECT_EQ(save(store, mine).error().message, ConsoleStore::busyError());
    }
    for (const QString& name : QDir(folder).entryList({"journal-*", "snapshot-*"}, QDir::Files))
        EXPECT_FALSE(readAll(folder + u'/' + name).contains("a1 = 1")) << "written under another's lock";
    // Kept on disk beside them meanwhile, for the case this copy ends first.
    store.waitForWrites(ConsoleStore::Writes::kept);
    const QStringList kept = QDir(folder).entryList({"kept-*.json"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(readAll(folder + u'/' + kept[0]).contains("a3 = 3"));

    // The holder lets go, and another copy saves before this one hears of it.
    other.reset();
    {
        ConsoleStore second(folder);
        ASSERT_TRUE(second.load());
        EXPECT_FALSE(second.lockProblem());
        ConsoleState theirs = second.saved();
        enterLine(theirs, "b", 7);
        ASSERT_TRUE(save(second, theirs).ok());
    }
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60000);
    if (taken == 0) loop.exec();
    ASSERT_EQ(taken, 1) << "the freed lock was not taken";
    EXPECT_FALSE(store.lockProblem());
    EXPECT_EQ(sources(store.stored().log), (QStringList{"a = 0", "b = 7", "a1 = 1", "a2 = 2", "a3 = 3"}));
    EXPECT_EQ(sources(reopened(copy()).log), sources(store.stored().log));
    store.waitForWrites(ConsoleStore::Writes::kept);
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}, QDir::Files).isEmpty());

    // Saves go on as usual.
    enterLine(mine, "a4", 4);
    ASSERT_TRUE(save(store, mine).ok());
    EXPECT_EQ(sources(reopened(copy()).log).last(), QStringLiteral("a4 = 4"));
}

// Two copies enter lines while a third process holds the folder's lock: q1 in the first, q2 and q3
// in the second, then q4 in the first. Whichever copy makes its kept saves first, and whether the
// lock frees for both at once or between their lines, the folder holds the lines in the order
// they were entered, in the document and in the history.
TEST_F(ConsoleStoreTest, LinesOfTwoCopiesAreMergedInTheOrderTheyWereEntered) {
    for (const bool firstMakesFirst : {true, false}) {
        SCOPED_TRACE(firstMakesFirst ? "the first copy makes its saves first" : "the second one does");
        QTemporaryDir here;
        const QString at = here.filePath("console");
        ConsoleStore first(at), second(at);
        first.load();
        second.load();
        ConsoleState a, b;
        enterLine(a, "q0", 0);
        a.entered.insert(1, 1000);
        ASSERT_TRUE(save(first, a).ok());
        second.adopt(&second);
        b = second.saved(&second);
        auto saveB = [&] {
            return second.save(b, consoletext::diff(second.saved(&second).log, b.log), &second);
        };
        {
            platform::FileLock other(at + "/lock");
            ASSERT_TRUE(other.acquire(0));
            const auto enter = [](ConsoleState& s, const char* name, int id, qint64 time) {
                enterLine(s, name, id);
                s.entered.insert(id + 1, time);
            };
            enter(a, "q1", 1, 2000);
            EXPECT_FALSE(save(first, a).ok());
            enter(b, "q2", 1, 3000); // the same block id as the first copy's q1
            EXPECT_FALSE(saveB().ok());
            enter(b, "q3", 2, 4000);
            EXPECT_FALSE(saveB().ok());
            enter(a, "q4", 2, 5000);
            EXPECT_FALSE(save(first, a).ok());
        }
        if (firstMakesFirst) {
            ASSERT_TRUE(save(first, a).ok());
            ASSERT_TRUE(saveB().ok());
        } else {
            ASSERT_TRUE(saveB().ok());
            ASSERT_TRUE(save(first, a).ok());
        }
        const QStringList order{"q0 = 0", "q1 = 1", "q2 = 1", "q3 = 2", "q4 = 2"};
        const ConsoleState state = reopened(at);
        EXPECT_EQ(sources(state.log).join(", ").toStdString(), order.join(", ").toStdString());
        EXPECT_EQ(state.history.join(", ").toStdString(), order.join(", ").toStdString());
        EXPECT_EQ(state.entered.size(), 5) << "every block keeps its time, under its saved id";
    }
}

namespace {

// Time the calling thread spent running, in the kernel for it included (the files are read there).
qint64 threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString writerToken(int writer) {
    return QStringLiteral("%1").arg(writer, 32, 16, QLatin1Char('0'));
}

// A kept file as a copy that ended left it: the state it started from and the one it saved last,
// under its writer's token. Its lock file went with it (or is whatever `lock` makes of it).
QString writeKeptFile(const QString& folder, int writer, const ConsoleState& base, const ConsoleState& now) {
    const QString path = folder + QStringLiteral("/kept-%1-1.json").arg(writerToken(writer));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"base\":" + consolestore::encodeState(base) + ",\"now\":" + consolestore::encodeState(now) +
            "}");
    return path;
}

} // namespace

// Thousands of copies that started from one state each entered a line and ended while another
// held the folder's lock. The next start makes every kept file in time linear in their number (a
// merge with the whole folder's state per file took 1.8 s for 500 and 13.7 s for 2,000 here, its
// time growing with their number squared): eight times the files take about eight times as long,
// measured in the loading thread's own time (6 to 8 times beside a full load; the wall clock's ratio
// ranged from 4 to 22 there). Every block
// keeps an id of its own, and the lines stand in the order they were entered (here the reverse of the files'
// order).
TEST_F(ConsoleStoreTest, ThousandsOfKeptFilesAreMadeInTimeLinearInTheirNumber) {
    ConsoleState start;
    enterLine(start, "a", 0);
    start.entered.insert(1, 1000);
    struct Made {
        qint64 ms = 0; // the loading thread's own time: other processes' load does not stretch it
        qint64 wallMs = 0;
        ConsoleState state;
        QStringList order;
    };
    auto make = [&](const QString& at, int files) {
        {
            ConsoleStore before(at);
            before.load();
            EXPECT_TRUE(save(before, start).ok());
        }
        Made made;
        made.order << "a = 0";
        for (int k = 0; k < files; ++k) {
            ConsoleState now = start;
            enterLine(now, QStringLiteral("k%1").arg(k), 1); // block 2 in every copy
            now.entered.insert(2, 10000 - k);
            writeKeptFile(at, k + 1, start, now);
            made.order.insert(1, QStringLiteral("k%1 = 1").arg(k));
        }
        ConsoleStore store(at);
        QElapsedTimer started;
        started.start();
        const qint64 cpuBefore = threadCpuMs();
        EXPECT_TRUE(store.load());
        made.wallMs = started.elapsed();
        made.ms = std::max<qint64>(1, threadCpuMs() - cpuBefore);
        made.state = store.stored();
        return made;
    };
    constexpr int kFew = 500, kMany = 8 * kFew;
    const Made few = make(dir.filePath("few"), kFew);
    const Made many = make(folder, kMany);
    RecordProperty("few_ms", int(few.ms));
    RecordProperty("many_ms", int(many.ms));
    EXPECT_LT(double(many.ms) / few.ms, 16.0)
        << kFew << " kept files took " << few.ms << " ms, " << kMany << " took " << many.ms << " ms";
    EXPECT_LT(many.wallMs, 120000) << kMany << " kept files took " << many.wallMs << " ms";
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}, QDir::Files).isEmpty());
    for (const ConsoleState& state : {many.state, reopened(copy())}) {
        EXPECT_EQ(sources(state.log), many.order);
        EXPECT_EQ(state.history, many.order.mid(many.order.size() - ConsoleStore::kMaxHistory));
        EXPECT_EQ(state.vars.size(), kMany + 1);
        QSet<qint64> ids;
        for (const ConsoleSpan& span : state.log.spans)
            if (span.blockUnit) ids.insert(*span.blockUnit);
        EXPECT_EQ(ids.size(), kMany + 1) << "two blocks share an id";
        EXPECT_EQ(state.entered.size(), kMany + 1);
    }
}

// A kept file's lock that is a link, to a file or to nothing: no copy of the program ever holds
// such a lock, so the file is made at the next start; the link is moved aside, never followed.
TEST_F(ConsoleStoreTest, AKeptFileWhoseLockIsALinkIsMadeAndTheLinkIsNotFollowed) {
    const QString victim = dir.filePath("victim");
    writeAll(victim, "untouched");
    for (const QString& target : {victim, dir.filePath("nowhere")}) {
        SCOPED_TRACE(target.toStdString());
        QTemporaryDir here;
        const QString at = here.filePath("console");
        ConsoleState start;
        enterLine(start, "a", 0);
        {
            ConsoleStore before(at);
            before.load();
            ASSERT_TRUE(save(before, start).ok());
        }
        ConsoleState now = start;
        enterLine(now, "b", 1);
        const QString kept = writeKeptFile(at, 5, start, now);
        const QString lock = at + QStringLiteral("/kept-%1.lock").arg(writerToken(5));
        ASSERT_TRUE(QFile::link(target, lock));
        {
            ConsoleStore store(at);
            ASSERT_TRUE(store.load());
            EXPECT_EQ(sources(store.stored().log), (QStringList{"a = 0", "b = 1"}));
        }
        EXPECT_FALSE(QFileInfo::exists(kept));
        EXPECT_FALSE(QFileInfo(lock).isSymLink());
        EXPECT_EQ(readAll(victim), "untouched");
        EXPECT_TRUE(isRegular(victim));
    }
}

// Something else under a name the store uses: a FIFO would block the start for good (no writer
// ever comes), a folder fails every save. Each is moved aside, never opened, and the store works as
// with the name free.
TEST_F(ConsoleStoreTest, WhatIsNotAFileUnderItsNamesIsMovedAside) {
    const struct {
        const char* file;
        bool fifo;
    } cases[] = {
        {"journal-0.log", true}, {"journal-0.log", false}, {"snapshot-1.json", true},
        {"lock", false},         {"lock", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = std::string(c.fifo ? "a FIFO as " : "a folder as ") + c.file;
        const QString where = dir.filePath(QStringLiteral("case%1").arg(++n)), path = where + u'/' + c.file;
        ASSERT_TRUE(QDir().mkpath(where));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << name;
        else
            ASSERT_TRUE(QDir().mkdir(path)) << name;
        ConsoleStore store(where);
        auto loaded = std::async(std::launch::async, [&store] { return store.load(); });
        if (loaded.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": the start waits on it";
            // A writer lets the blocked reader on.
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
            loaded.wait();
            continue;
        }
        EXPECT_FALSE(loaded.get()) << name;
        EXPECT_FALSE(store.lockProblem()) << name;
        ConsoleState s;
        enterLine(s, "x", 1);
        EXPECT_TRUE(save(store, s).ok()) << name;
        const QFileInfo aside(path + ".not-a-file");
        EXPECT_TRUE(c.fifo ? aside.exists() && !aside.isFile() && !aside.isDir() : aside.isDir())
            << name << " is not kept aside";
        if (c.file != QLatin1String("snapshot-1.json")) {
            EXPECT_TRUE(isRegular(path)) << name << " is not made again as a file";
        }
        ConsoleStore again(where);
        EXPECT_TRUE(again.load()) << name;
        EXPECT_EQ(again.saved(), s) << name;
    }
}

TEST_F(ConsoleStoreTest, AFolderThatCannotBeMadeIsNotUsed) {
    writeAll(folder, "a file where the folder should be");
    ConsoleStore store(folder);
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(store.usable());
    EXPECT_FALSE(save(store, blocks(1)).ok());
}

namespace {

// Kept saves are made when the kernel tells that the lock is free, through the event loop.
void waitForKeptSaves(ConsoleStore& store) {
    if (!store.lockProblem()) return;
    QEventLoop loop;
    store.onLockTaken([&loop] { loop.quit(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(60000);
    loop.exec();
    store.onLockTaken({});
    EXPECT_FALSE(store.lockProblem()) << "the freed lock was not taken";
}

qint64 largestFile(const QString& folder, const QString& pattern) {
    qint64 largest = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({pattern}, QDir::Files))
        largest = std::max(largest, f.size());
    return largest;
}

} // namespace

// Whatever the writer writes the reader takes: journals and records stay within the journal bound
// (the writer goes on in the next journal, a long change is split), and a snapshot too large to be
// read is not written (the journals keep the state). The bounds are set low here.
TEST_F(ConsoleStoreTest, TheReaderTakesEverythingTheWriterWrites) {
    const qint64 bound = 16 * 1024;
    const struct {
        const char* name;
        ConsoleStore::Limits limits;
        qint64 compactBytes;
        QList<int> steps; // the number of blocks after each save
    } cases[] = {
        {"many saves, never folded", {1 << 30, bound}, std::numeric_limits<qint64>::max(), {}},
        {"one change larger than a journal", {1 << 30, bound}, std::numeric_limits<qint64>::max(), {1, 400}},
        {"a state larger than a snapshot", {4 * 1024, bound}, 1024, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = dir.filePath(QStringLiteral("bounded%1").arg(++copies));
        QList<int> steps = c.steps;
        if (steps.isEmpty())
            for (int n = 1; n <= 150; ++n)
                steps << n;
        {
            ConsoleStore store(at);
            store.setLimits(c.limits);
            store.setCompactBytes(c.compactBytes);
            store.load();
            for (int n : steps) {
                // The store's own snapshot writer may hold the lock a moment: that save is kept.
                const auto saved = save(store, entered(n));
                ASSERT_TRUE(saved.ok() || saved.error().message == ConsoleStore::busyError()) << n;
            }
            store.waitForWrites();
            waitForKeptSaves(store);
            // More than one journal's worth was written.
            EXPECT_GT(QDir(at).entryList({"journal-*.log"}).size(), 1);
            EXPECT_LE(largestFile(at, "journal-*.log"), bound);
            EXPECT_LE(largestFile(at, "snapshot-*.json"), c.limits.snapshotBytes);
            const QString killed = copyOf(at, at + "-killed");
            ConsoleStore reader(killed);
            reader.setLimits(c.limits);
            EXPECT_TRUE(reader.load());
            EXPECT_EQ(reader.saved(), entered(steps.last()));
            EXPECT_TRUE(QDir(killed).entryList({"*.damaged"}).isEmpty());
        }
        ConsoleStore closed(at);
        closed.setLimits(c.limits);
        EXPECT_TRUE(closed.load());
        EXPECT_EQ(closed.saved(), entered(steps.last()));
        EXPECT_TRUE(QDir(at).entryList({"*.damaged"}).isEmpty());
    }
}

// The reader's bound on a journal, at its edge: a journal of exactly the bound is read, one byte
// more is put aside whole (its size is checked before anything is read).
TEST_F(ConsoleStoreTest, AJournalAtTheBoundIsReadAndOneByteMoreIsPutAside) {
    const qint64 bound = 64 * 1024;
    for (const qint64 extra : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(extra);
        const QString at = dir.filePath(QStringLiteral("edge%1").arg(extra));
        QDir().mkpath(at);
        // Records that turn the look dark and light in turn, padded with a field no version
        // knows; the last one, light, is padded to end the file at the size wanted.
        QByteArray journal;
        int seq = 0;
        while (journal.size() < bound - 200) {
            ++seq;
            journal += QStringLiteral("{\"seq\":%1,\"light\":%2,\"pad\":\"%3\"}\n")
                           .arg(seq)
                           .arg(seq % 2 ? "false" : "true")
                           .arg(QString(100, u'x'))
                           .toUtf8();
        }
        if (seq % 2) journal += QStringLiteral("{\"seq\":%1,\"light\":true}\n").arg(++seq).toUtf8();
        const QByteArray head = QStringLiteral("{\"seq\":%1,\"light\":false,\"pad\":\"").arg(++seq).toUtf8();
        const qint64 pad = bound + extra - journal.size() - head.size() - 3;
        ASSERT_GT(pad, 0);
        journal += head + QByteArray(pad, 'x') + "\"}\n";
        ASSERT_EQ(journal.size(), bound + extra);
        writeAll(at + "/journal-0.log", journal);
        ConsoleStore store(at);
        store.setLimits({ConsoleStore::kMaxSnapshotBytes, bound});
        EXPECT_EQ(store.load(), extra == 0);
        EXPECT_EQ(store.saved().light, extra != 0); // the last record turned it dark
        EXPECT_EQ(QFile::exists(at + "/journal-0.log.damaged"), extra != 0);
    }
}

namespace {

// A log of lines: a line with an entry number is that entry's mark; a line feed with a colour is
// one its paragraph gave another look. A line with a block id is a formula block of that command,
// with its output (an image) after the command when there is one. The alignment is the paragraph's.
struct LogLine {
    QString text;
    std::optional<qint64> entry = {};
    QString lineFeedColor = {};
    std::optional<qint64> block = {};
    QByteArray output = {};
    ConsoleAlign align = ConsoleAlign::None;
};

ConsoleState logOf(const QStringList& commands, const QList<LogLine>& lines) {
    ConsoleState s;
    s.commands = commands;
    for (const LogLine& line : lines) {
        ConsoleSpan span;
        span.start = s.log.text.size();
        span.logIndex = line.entry;
        span.align = line.align;
        s.log.text += line.text;
        if (line.block) {
            span.blockUnit = line.block;
            span.blockSource = line.text;
        }
        if (!line.output.isEmpty()) {
            s.log.images.append({s.log.text.size(), line.output});
            s.log.text += QChar::ObjectReplacementCharacter;
        }
        span.length = s.log.text.size() - span.start;
        if (span.length > 0) s.log.spans.append(span);
        ConsoleSpan feed;
        feed.start = s.log.text.size();
        feed.length = 1;
        feed.color = line.lineFeedColor;
        feed.align = line.align;
        s.log.text += u'\n';
        s.log.spans.append(feed);
    }
    return s;
}

} // namespace

// One console drew its whole log again (an entry put before the others) while the other added an
// entry at the end: the merged document shows every entry once, in the merged list's order, each on
// lines of its own, and keeps the other lines.
TEST(ConsoleMerge, ALogDrawnAgainShowsEachEntryOnceInTheListsOrder) {
    const ConsoleState base = logOf({"# a0"}, {{"a0", 0}});
    const struct {
        const char* name;
        QList<LogLine> theirs;
        QStringList theirCommands;
        QList<LogLine> mine;
        QStringList myCommands;
        QStringList otherLines;
        bool myLastLineFeed = true;
    } cases[] = {
        {"their entry after the last",
         {{"a0", 0, "#111111"}, {"b0", 1}},
         {"# a0", "# b0"},
         {{"m", 0}, {"a0", 1, "#222222"}},
         {"# m", "# a0"},
         {}},
        {"their entry after a line of no entry",
         {{"a0", 0, "#111111"}, {"context cleared"}, {"b0", 1}},
         {"# a0", "# b0"},
         {{"m", 0}, {"a0", 1, "#222222"}},
         {"# m", "# a0"},
         {"context cleared"}},
        {"my entry ends without a line feed",
         {{"a0", 0, "#111111"}, {"b0", 1}},
         {"# a0", "# b0"},
         {{"m", 0}, {"a0", 1, "#222222"}},
         {"# m", "# a0"},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleState theirs = logOf(c.theirCommands, c.theirs);
        ConsoleState mine = logOf(c.myCommands, c.mine);
        if (!c.myLastLineFeed) mine.log = consoletext::slice(mine.log, 0, mine.log.text.size() - 1);
        std::optional<ConsoleTextEdit> edit;
        const ConsoleState merged =
            consolestore::merge(base, theirs, mine, consoletext::diff(base.log, mine.log), edit, 100);
        ConsoleText log = theirs.log;
        ASSERT_TRUE(!edit || consoletext::apply(log, *edit));
        const QStringList lines = log.text.split(u'\n', Qt::SkipEmptyParts);
        QStringList shown;
        for (const QString& line : lines)
            if (!c.otherLines.contains(line)) shown << QStringLiteral("# ") + line;
        // Every line is whole: an entry's line of its own, or one of the other lines, once each.
        EXPECT_EQ(shown, merged.commands) << log.text.toStdString();
        for (const QString& other : c.otherLines)
            EXPECT_EQ(lines.count(other), 1) << other.toStdString();
        // Each line's mark is its entry's place in the merged list.
        for (const ConsoleSpan& span : log.spans)
            if (span.logIndex) {
                ASSERT_LT(*span.logIndex, merged.commands.size());
                EXPECT_EQ(QStringLiteral("# ") + log.text.mid(span.start, span.length),
                          merged.commands[*span.logIndex]);
            }
    }
}

// Both consoles changed one stretch of the document: each drew its log again with an entry put
// first, or evaluated its blocks again, and one then added or aligned something. The merged
// document shows every entry, block and other line once, in order, with the output and the
// alignment the changing side gave it, and nothing either side entered is lost.
TEST(ConsoleMerge, BothChangingOneStretchShowEveryPieceOnce) {
    const auto R = ConsoleAlign::Right;
    const struct {
        const char* name;
        QStringList baseCommands;
        QList<LogLine> base;
        QStringList theirCommands;
        QList<LogLine> theirs;
        QStringList myCommands;
        QList<LogLine> mine;
        QStringList lines;
        QList<QByteArray> outputs;
        QStringList rightAligned;
    } cases[] = {
        {"both put an entry first around a block and a line of no entry",
         {"# a0", "# a1"},
         {{"a0", 0}, {"context cleared"}, {"x = 1", {}, {}, 5, "1"}, {"a1", 1}},
         {"# t", "# a0", "# a1"},
         {{"t", 0}, {"a0", 1}, {"context cleared"}, {"x = 1", {}, {}, 5, "1"}, {"a1", 2}},
         {"# m", "# a0", "# a1"},
         {{"m", 0}, {"a0", 1}, {"context cleared"}, {"x = 1", {}, {}, 5, "1"}, {"a1", 2}},
         {"t", "m", "a0", "context cleared", "x = 1\uFFFC", "a1"},
         {"1"},
         {}},
        {"both evaluate the blocks again, one after a new first block, and mine adds one",
         {},
         {{"x = 2", {}, {}, 1, "2"}, {"y = x^2", {}, {}, 2, "4"}},
         {},
         {{"x = 3", {}, {}, 4, "3"}, {"y = x^2", {}, {}, 2, "9"}},
         {},
         {{"x = 2", {}, {}, 1, "2 dark"},
          {"y = x^2", {}, {}, 2, "4 dark"},
          {"z = y + 1", {}, {}, 3, "5 dark"}},
         {"x = 3\uFFFC", "y = x^2\uFFFC", "z = y + 1\uFFFC"},
         {"3", "4 dark", "5 dark"},
         {}},
        {"both put an entry first and cleared the context",
         {"# a0"},
         {{"a0", 0}},
         {"# t", "# a0"},
         {{"t", 0}, {"a0", 1}, {"context cleared"}},
         {"# m", "# a0"},
         {{"m", 0}, {"a0", 1}, {"context cleared"}},
         {"t", "m", "a0", "context cleared", "context cleared"},
         {},
         {}},
        {"their entry first, my line right-aligned",
         {"# a0", "# a1"},
         {{"a0", 0}, {"a1", 1}},
         {"# t", "# a0", "# a1"},
         {{"t", 0}, {"a0", 1}, {"a1", 2}},
         {"# a0", "# a1"},
         {{"a0", 0}, {"a1", 1, {}, {}, {}, R}},
         {"t", "a0", "a1"},
         {},
         {"a1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleState base = logOf(c.baseCommands, c.base), theirs = logOf(c.theirCommands, c.theirs),
                           mine = logOf(c.myCommands, c.mine);
        std::optional<ConsoleTextEdit> edit;
        const ConsoleState merged =
            consolestore::merge(base, theirs, mine, consoletext::diff(base.log, mine.log), edit, 100);
        ConsoleText log = theirs.log;
        ASSERT_TRUE(!edit || consoletext::apply(log, *edit));
        EXPECT_EQ(log.text.split(u'\n', Qt::SkipEmptyParts).join(" | ").toStdString(),
                  c.lines.join(" | ").toStdString());
        QList<QByteArray> outputs;
        for (const ConsoleImage& image : log.images)
            outputs << image.png;
        EXPECT_EQ(outputs, c.outputs);
        QList<qint64> ids;
        for (const ConsoleSpan& span : log.spans) {
            const QString shown = log.text.mid(span.start, span.length);
            if (span.blockUnit && (ids.isEmpty() || ids.last() != *span.blockUnit)) ids << *span.blockUnit;
            if (span.logIndex) {
                ASSERT_LT(*span.logIndex, merged.commands.size());
                EXPECT_EQ(QStringLiteral("# ") + shown, merged.commands[*span.logIndex]);
            }
            if (shown.trimmed().isEmpty()) continue;
            EXPECT_EQ(span.align == R, c.rightAligned.contains(shown.trimmed())) << shown.toStdString();
        }
        EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size()) << "a block shown twice";
    }
}

// Each entry's alignment letter goes where its entry goes in the merged list, whichever side put
// entries before it or gave it the letter, and the list is never longer than the log.
TEST(ConsoleMerge, AnAlignmentFollowsItsEntry) {
    const struct {
        const char* name;
        QStringList baseCommands, baseAligns, theirCommands, theirAligns, myCommands, myAligns;
        QMap<QString, QString> expected; // entry -> its letter
    } cases[] = {
        {"their entry first, my line right-aligned",
         {"a0", "a1"},
         {"l", "l"},
         {"t", "a0", "a1"},
         {"l", "l", "l"},
         {"a0", "a1"},
         {"l", "r"},
         {{"t", "l"}, {"a0", "l"}, {"a1", "r"}}},
        {"my entry first, their line centred",
         {"a0", "a1"},
         {"l", "l"},
         {"a0", "a1"},
         {"c", "l"},
         {"m", "a0", "a1"},
         {"l", "l", "l"},
         {{"m", "l"}, {"a0", "c"}, {"a1", "l"}}},
        {"an older list without letters, each side adds an entry",
         {"a0", "a1"},
         {},
         {"a0", "a1", "b"},
         {"l", "l", "l"},
         {"m", "a0", "a1"},
         {"l", "l", "r"},
         {{"m", "l"}, {"a0", "l"}, {"a1", "r"}, {"b", "l"}}},
        {"both put a new entry first, centred and right-aligned",
         {"a0"},
         {"l"},
         {"t", "a0"},
         {"c", "l"},
         {"m", "a0"},
         {"r", "l"},
         {{"t", "c"}, {"m", "r"}, {"a0", "l"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleState base, theirs, mine;
        base.commands = c.baseCommands;
        base.aligns = c.baseAligns;
        theirs.commands = c.theirCommands;
        theirs.aligns = c.theirAligns;
        mine.commands = c.myCommands;
        mine.aligns = c.myAligns;
        std::optional<ConsoleTextEdit> edit;
        const ConsoleState merged = consolestore::merge(base, theirs, mine, std::nullopt, edit, 100);
        ASSERT_EQ(merged.commands.size(), c.expected.size());
        EXPECT_LE(merged.aligns.size(), merged.commands.size()) << merged.aligns.join(' ').toStdString();
        for (qsizetype i = 0; i < merged.commands.size(); ++i)
            EXPECT_EQ(merged.aligns.value(i, QStringLiteral("l")).toStdString(),
                      c.expected.value(merged.commands[i]).toStdString())
                << merged.commands[i].toStdString() << " in " << merged.aligns.join(' ').toStdString();
    }
}

namespace {

// `files` copies that started from one line "a = 0" (entered at 1000) each entered a line
// "kK = 1" (block 2 in every copy) at 20000 - 2K and ended while another held the folder's lock.
// The lines in the order they were entered.
QStringList writeEndedCopies(const QString& folder, int files) {
    ConsoleState start;
    enterLine(start, "a", 0);
    start.entered.insert(1, 1000);
    {
        ConsoleStore before(folder);
        before.load();
        EXPECT_TRUE(save(before, start).ok());
    }
    QStringList order{"a = 0"};
    for (int k = 0; k < files; ++k) {
        ConsoleState now = start;
        enterLine(now, QStringLiteral("k%1").arg(k), 1);
        now.entered.insert(2, 20000 - 2 * k);
        writeKeptFile(folder, k + 1, start, now);
        order.insert(1, QStringLiteral("k%1 = 1").arg(k));
    }
    return order;
}

// Runs the event loop until the store tells that the lines of the copies that ended are in;
// `ticks` counts the loop's turns meanwhile (a timer that fires whenever the loop is free), and
// `longestMs` is the longest time between two turns and the end.
bool waitForEndedMerged(ConsoleStore& store, int* ticks = nullptr, qint64* longestMs = nullptr) {
    QElapsedTimer turn;
    turn.start();
    const auto noteTurn = [&] {
        if (longestMs) *longestMs = std::max(*longestMs, turn.restart());
    };
    QEventLoop loop;
    bool merged = false;
    const int owner = 0;
    store.onEndedMerged(&owner, [&] {
        noteTurn();
        merged = true;
        loop.quit();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        noteTurn();
        if (ticks) ++*ticks;
    });
    tick.start(0);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(120000);
    if (!merged) loop.exec();
    store.release(&owner);
    return merged;
}

void expectEveryLineOnceInOrder(const ConsoleState& state, const QStringList& order) {
    EXPECT_EQ(sources(state.log), order);
    EXPECT_EQ(state.history, order.mid(std::max<qsizetype>(0, order.size() - ConsoleStore::kMaxHistory)));
    QSet<qint64> ids;
    for (const ConsoleSpan& span : state.log.spans)
        if (span.blockUnit) ids.insert(*span.blockUnit);
    EXPECT_EQ(ids.size(), order.size()) << "two blocks share an id";
    EXPECT_EQ(state.entered.size(), order.size());
}

} // namespace

// A window that starts on the files of thousands of copies that ended goes on at once: load()
// leaves their lines out, the event loop turns while a worker reads them, and then they are in
// the folder's state, in the order they were entered, and on disk.
TEST_F(ConsoleStoreTest, KeptFilesOfEndedCopiesAreReadAsideWhileTheEventLoopRuns) {
    constexpr int kFiles = 4000;
    const QStringList order = writeEndedCopies(folder, kFiles);
    ConsoleStore store(folder, ConsoleStore::Ended::readAside);
    const qint64 cpuBefore = threadCpuMs();
    QElapsedTimer loading;
    loading.start();
    EXPECT_TRUE(store.load());
    RecordProperty("load_ms", int(loading.elapsed()));
    RecordProperty("load_thread_ms", int(threadCpuMs() - cpuBefore));
    EXPECT_EQ(sources(store.stored().log), QStringList{"a = 0"}) << "load() waited for the kept files";
    int ticks = 0;
    qint64 longestMs = 0;
    ASSERT_TRUE(waitForEndedMerged(store, &ticks, &longestMs));
    RecordProperty("longest_turn_ms", int(longestMs));
    EXPECT_GT(ticks, 0) << "the event loop did not turn while the kept files were read";
    expectEveryLineOnceInOrder(store.stored(), order);
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}, QDir::Files).isEmpty());
    expectEveryLineOnceInOrder(reopened(copy()), order);
}

// A store that closes before what its worker read is put on top (while the worker reads, or with
// the result waiting for the folder's lock) makes nothing of it: every kept file stays, its
// writer's lock free, and the next start makes each line once.
TEST_F(ConsoleStoreTest, ClosingWhileKeptFilesAreReadAsideKeepsThemForTheNextStart) {
    constexpr int kFiles = 2000;
    for (const bool resultWaits : {false, true}) {
        SCOPED_TRACE(resultWaits ? "the result waits for the lock" : "the worker reads");
        const QString at = dir.filePath(resultWaits ? "waits" : "reads");
        const QStringList order = writeEndedCopies(at, kFiles);
        {
            ConsoleStore store(at, ConsoleStore::Ended::readAside);
            ASSERT_TRUE(store.load());
            if (resultWaits) {
                // Another copy takes the folder's lock: the store waits for it once the files are read.
                platform::FileLock other(at + "/lock");
                ASSERT_TRUE(other.acquire(0));
                QEventLoop loop;
                const int owner = 0;
                store.onWaitChanged(&owner, [&] { loop.quit(); });
                QTimer guard;
                guard.setSingleShot(true);
                QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
                guard.start(120000);
                loop.exec();
                store.release(&owner);
                ASSERT_TRUE(store.lockProblem()) << "the read files did not wait for the lock";
                // The store closes while the other copy still holds the lock.
            }
        }
        EXPECT_EQ(QDir(at).entryList({"kept-*.json"}, QDir::Files).size(), kFiles);
        for (const QString& lock : QDir(at).entryList({"kept-*.lock"}, QDir::Files))
            EXPECT_TRUE(platform::FileLock(at + u'/' + lock).acquire(0)) << lock.toStdString() << " is held";
        expectEveryLineOnceInOrder(reopened(at), order);
        EXPECT_TRUE(QDir(at).entryList({"kept-*"}, QDir::Files).isEmpty());
    }
}

// A line this copy enters while the kept files of copies that ended are read goes into the folder
// at once, and the lines read meanwhile go around it in the order they were entered (here it was
// entered between k50 and k49), each once, though the copies gave their lines its block id.
TEST_F(ConsoleStoreTest, ALineEnteredWhileKeptFilesAreReadAsideStandsInTheOrderOfTime) {
    constexpr int kFiles = 2000;
    QStringList order = writeEndedCopies(folder, kFiles);
    ConsoleStore store(folder, ConsoleStore::Ended::readAside);
    ASSERT_TRUE(store.load());
    ConsoleState mine = store.saved();
    ASSERT_EQ(sources(mine.log), QStringList{"a = 0"});
    enterLine(mine, "typed", 1); // block 2, as every ended copy's line
    mine.entered.insert(2, 20000 - 2 * 50 + 1);
    ASSERT_TRUE(save(store, mine).ok());
    qint64 longestMs = 0;
    ASSERT_TRUE(waitForEndedMerged(store, nullptr, &longestMs));
    RecordProperty("longest_turn_ms", int(longestMs));
    order.insert(order.indexOf("k50 = 1") + 1, "typed = 1");
    expectEveryLineOnceInOrder(store.stored(), order);
    expectEveryLineOnceInOrder(reopened(copy()), order);
    // Saves go on on top of it.
    ConsoleState next = store.stored();
    enterLine(next, "after", 9000);
    next.entered.insert(9001, 30000);
    store.adopt(&next);
    ASSERT_TRUE(store.save(next, consoletext::diff(store.saved(&next).log, next.log), &next).ok());
    EXPECT_EQ(sources(reopened(copy()).log), order + QStringList{"after = 9000"});
}
