#include "calculator/console/ConsoleSession.h"
#include "calculator/engine/NumberText.h"
#include "platform/sim/SimDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tovrika;
using platform::sim::SimDefaults;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ConsoleText blockText(const QString& text, qint64 id, const QString& source) {
    ConsoleSpan s;
    s.start = 0;
    s.length = text.size();
    s.blockUnit = id;
    s.blockSource = source;
    return ConsoleText{text, {s}, {}};
}

struct Snapshot {
    ConsoleText log;
    ScriptVars vars;
    ScriptFunctions funcs;
    QStringList history, commands;
    std::optional<QString> url;
    qint64 counter;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const ConsoleSession& s) {
    return {s.consoleLog,     s.consoleEvaluator.vars, s.consoleEvaluator.functions,
            s.consoleHistory, s.consoleCommands,       s.consoleDocumentURL,
            s.blockCounter};
}

} // namespace

class ConsoleSessionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SimDefaults defaults;
    ConsoleSession session{defaults};

    void SetUp() override {
        session.consoleEvaluator.run("old = 7");
        session.consoleLog = blockText("old = 7", 7, "old = 7");
        session.blockCounter = 7;
        session.consoleHistory = {"old = 7"};
        session.consoleHistoryIdx = 1;
        session.consoleCommands = {"old = 7"};
        session.consoleAligns = {"left"};
    }

    QString writeImportable() {
        ConsoleSession other(defaults);
        other.consoleEvaluator.run("b = 2");
        other.consoleEvaluator.run("f(x) = x^2");
        other.consoleLog = blockText("b = 2", 40, "b = 2");
        other.hiddenFrames = {{40, ConsoleText{"frame", {}, {}}}};
        const QString path = dir.filePath("theirs.nml");
        EXPECT_TRUE(other.saveConsoleDocument(path).ok());
        return path;
    }
};

TEST_F(ConsoleSessionTest, ImportReplacesDocumentInterpreterHistoryAndLogLists) {
    const QString path = writeImportable();
    ASSERT_TRUE(session.consoleImport(path).ok());
    EXPECT_EQ(session.consoleLog.text, QStringLiteral("b = 2"));
    EXPECT_FALSE(session.consoleEvaluator.vars.contains("old"));
    EXPECT_EQ(session.consoleEvaluator.vars.value("b"), 2);
    EXPECT_EQ(session.consoleEvaluator.functions.value("f"), QStringLiteral("x^2"));
    ScriptVars expectedVars = ScriptEvaluator::baseVars();
    expectedVars.insert("b", 2);
    EXPECT_EQ(session.consoleEvaluator.vars.keys(), expectedVars.keys());
    EXPECT_TRUE(session.consoleHistory.isEmpty());
    EXPECT_EQ(session.consoleHistoryIdx, 0);
    EXPECT_TRUE(session.consoleCommands.isEmpty()); // a later replay cannot bring the old log back
    EXPECT_TRUE(session.consoleAligns.isEmpty());
    EXPECT_EQ(session.blockCounter, 40);
    EXPECT_EQ(session.hiddenFrames.size(), 1);
    EXPECT_EQ(session.consoleDocumentURL, path);
    EXPECT_TRUE(session.consoleRestored);

    // The import was saved: a new window restores the imported document, not the old log.
    ConsoleSession next(defaults);
    next.restoreConsoleState();
    EXPECT_EQ(next.consoleLog, session.consoleLog);
    EXPECT_TRUE(next.consoleCommands.isEmpty());
    EXPECT_EQ(next.blockCounter, 40);
}

TEST_F(ConsoleSessionTest, DamagedImportChangesNothing) {
    const QByteArray good = readAll(writeImportable());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain text", "just some notes\n"},
        {"truncated", good.left(good.size() / 2)},
        {"other json", "{\"log\":\"x\"}"},
        {"bad span", QByteArray(good).replace("\"blockUnit\":40", "\"blockUnit\":-40")},
    };
    const Snapshot before = snapshot(session);
    for (const auto& c : cases) {
        const QString path = dir.filePath("bad.nml");
        writeAll(path, c.bytes);
        const auto result = session.consoleImport(path);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(snapshot(session), before) << c.name;
    }
    EXPECT_FALSE(session.consoleImport(dir.filePath("missing.nml")).ok());
    EXPECT_EQ(snapshot(session), before);
    EXPECT_FALSE(defaults.object("calcConsoleDoc").isValid()); // nothing was saved either
}

TEST_F(ConsoleSessionTest, QuickSaveNeedsADocumentThenWritesIt) {
    EXPECT_FALSE(session.consoleQuickSave().has_value()); // the caller asks for a name
    const QString path = dir.filePath("mine.NML");
    ASSERT_TRUE(session.saveConsoleDocument(path).ok());
    session.consoleEvaluator.run("z = 9");
    const auto saved = session.consoleQuickSave();
    ASSERT_TRUE(saved.has_value() && saved->ok());
    ConsoleSession reader(defaults);
    ASSERT_TRUE(reader.consoleImport(path).ok());
    EXPECT_EQ(reader.consoleEvaluator.vars.value("z"), 9);
    EXPECT_EQ(reader.consoleLog, session.consoleLog);
}

TEST_F(ConsoleSessionTest, FailedQuickSaveKeepsTheOldFileAndAddress) {
    const QString path = dir.filePath("mine.nml");
    ASSERT_TRUE(session.saveConsoleDocument(path).ok());
    const QByteArray old = readAll(path);
    // A big document and a file-size limit below it: the write fails part way.
    session.consoleLog.text = QString(300000, u'x');
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = session.consoleQuickSave();
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(session.consoleDocumentURL, path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mine.nml"}); // no stray temporary
    // The document at another address failing leaves the address as it was.
    EXPECT_FALSE(session.saveConsoleDocument(dir.filePath("no/such/dir.nml")).ok());
    EXPECT_EQ(session.consoleDocumentURL, path);
}

TEST_F(ConsoleSessionTest, SavedStateRestoresDocumentVariablesHistoryAndLogList) {
    for (int i = 0; i < 230; ++i)
        session.consoleHistory << QString::number(i);
    session.consoleEvaluator.run("f(x) = 2x");
    session.consoleCommands = {"a = 1", "b = 2"};
    session.hiddenFrames = {{7, ConsoleText{"frame", {}, {}}}};
    session.saveConsoleState();
    EXPECT_EQ(defaults.object("calcConsoleLogFormat"), QVariant(qlonglong(21)));
    EXPECT_EQ(defaults.object("calcConsoleLogLight"), QVariant(true));
    EXPECT_FALSE(defaults.object("calcConsoleVars").toMap().contains("pi"));
    EXPECT_FALSE(defaults.object("calcConsoleVars").toMap().contains("e"));

    ConsoleSession next(defaults);
    next.restoreConsoleState();
    EXPECT_EQ(next.consoleLog, session.consoleLog);
    EXPECT_EQ(next.consoleHistory.size(), 200);
    EXPECT_EQ(next.consoleHistory.first(), QStringLiteral("30"));
    EXPECT_EQ(next.consoleHistoryIdx, 200);
    EXPECT_EQ(next.consoleEvaluator.vars.value("old"), 7);
    EXPECT_EQ(next.consoleEvaluator.functions, session.consoleEvaluator.functions);
    EXPECT_TRUE(next.consoleEvaluator.functions.contains("f"));
    EXPECT_EQ(next.consoleCommands, session.consoleCommands);
    EXPECT_EQ(next.hiddenFrames, session.hiddenFrames);
    EXPECT_EQ(next.blockCounter, 7);

    session.hiddenFrames.clear();
    session.saveConsoleState();
    EXPECT_FALSE(defaults.object("calcConsoleHiddenFrames").isValid());
}

TEST_F(ConsoleSessionTest, DamagedOrOversizedSavedDocumentFallsBackToPlainTextWithLinks) {
    session.consoleLog = ConsoleText{"notes\n↗ plot(sin(x))", {}, {}};
    session.saveConsoleState();
    defaults.set("calcConsoleDoc",
                 QByteArray("{\"format\":\"tovrika-console-document\",\"version\":1,\"log\":7}"));
    ConsoleSession next(defaults);
    next.restoreConsoleState();
    EXPECT_EQ(next.consoleLog.text, session.consoleLog.text);
    ASSERT_EQ(next.consoleLog.spans.size(), 1);
    EXPECT_EQ(next.consoleLog.spans[0].link, QStringLiteral("ostplot://plot?e=sin%28x%29"));

    // Control characters take six bytes each in the file: far above the key's limit.
    session.consoleLog = ConsoleText{QString(2100000, QChar(1)), {}, {}};
    session.saveConsoleState();
    EXPECT_FALSE(defaults.object("calcConsoleDoc").isValid());
    EXPECT_EQ(defaults.object("calcConsoleLog").toString().size(), ConsoleSession::kPlainTextTail);
}

// A console saved by an earlier version, as it stood in the defaults: it opens with a store, and
// its first save moves it into the store, so the defaults lose the large keys and a restart reads
// the same console from the store.
TEST_F(ConsoleSessionTest, AnOlderSavedConsoleOpensAndMovesIntoTheStore) {
    const QByteArray olderDoc =
        R"({"format":"tovrika-console-document","version":1,"log":{"text":"a = 2\n\ufffc\nnotes",)"
        R"("spans":[{"start":0,"length":7,"blockUnit":12,"blockSource":"a = 2","align":2}],)"
        R"("images":[{"at":6,"png":"iVBORw0KGgo="}]}})";
    const QByteArray olderFrames =
        R"({"format":"tovrika-console-document","version":1,"hiddenFrames":[{"id":12,"text":{"text":"a = 2"}}]})";
    defaults.set("calcConsoleDoc", olderDoc);
    defaults.set("calcConsoleHiddenFrames", olderFrames);
    defaults.set("calcConsoleVars", QVariantMap{{"a", 2.0}, {"k", qlonglong(7)}});
    defaults.set("calcConsoleFuncs", QVariantMap{{"f", "x^2"}});
    defaults.set("calcConsoleHistory", QVariantList{"a = 2"});
    defaults.set("calcConsoleCommands", QVariantList{"b = 1"});
    defaults.set("calcConsoleAligns", QVariantList{"c"});
    const QString folder = dir.filePath("store");
    auto check = [](const ConsoleSession& s, const char* when) {
        EXPECT_EQ(s.consoleLog.text, QStringLiteral("a = 2\n\uFFFC\nnotes")) << when;
        ASSERT_EQ(s.consoleLog.spans.size(), 1) << when;
        EXPECT_EQ(s.consoleLog.spans[0].blockSource, QStringLiteral("a = 2")) << when;
        EXPECT_EQ(s.consoleLog.spans[0].align, ConsoleAlign::Center) << when;
        ASSERT_EQ(s.consoleLog.images.size(), 1) << when;
        EXPECT_EQ(s.consoleLog.images[0].png, QByteArray("\x89PNG\r\n\x1a\n", 8)) << when;
        EXPECT_EQ(s.blockCounter, 12) << when;
        EXPECT_EQ(s.consoleEvaluator.vars.value("k"), 7) << when;
        EXPECT_EQ(s.consoleEvaluator.functions.value("f"), QStringLiteral("x^2")) << when;
        EXPECT_EQ(s.consoleHistory, QStringList{"a = 2"}) << when;
        EXPECT_EQ(s.consoleCommands, QStringList{"b = 1"}) << when;
        EXPECT_EQ(s.consoleAligns, QStringList{"c"}) << when;
        EXPECT_EQ(s.hiddenFrames.value(12).text, QStringLiteral("a = 2")) << when;
    };
    {
        ConsoleSession older(defaults);
        older.useStore(std::make_shared<ConsoleStore>(folder));
        ASSERT_NE(older.store(), nullptr);
        older.restoreConsoleState();
        check(older, "opened from the defaults");
        older.saveConsoleState();
    }
    EXPECT_FALSE(defaults.object("calcConsoleDoc").isValid());
    EXPECT_FALSE(defaults.object("calcConsoleHiddenFrames").isValid());
    // The small keys stay in the defaults beside the store.
    EXPECT_EQ(defaults.object("calcConsoleHistory").toList(), QVariantList{"a = 2"});
    ConsoleSession restarted(defaults);
    restarted.useStore(std::make_shared<ConsoleStore>(folder));
    restarted.restoreConsoleState();
    check(restarted, "opened from the store");
}

TEST_F(ConsoleSessionTest, WithoutAUsableFolderTheDefaultsKeepTheWholeConsole) {
    writeAll(dir.filePath("taken"), "a file, not a folder");
    session.useStore(std::make_shared<ConsoleStore>(dir.filePath("taken")));
    EXPECT_EQ(session.store(), nullptr);
    session.saveConsoleState();
    ConsoleSession next(defaults);
    next.restoreConsoleState();
    EXPECT_EQ(next.consoleLog, session.consoleLog);
    EXPECT_TRUE(defaults.object("calcConsoleDoc").isValid());
}

TEST(ConsoleSessionText, LastGraphemesCountsUserPerceivedCharacters) {
    const QString flag = QStringLiteral("🇩🇪");        // two code points, four code units
    const QString accent = QStringLiteral("e\u0301"); // e with a combining accent
    const struct {
        QString text;
        qsizetype n;
        QString expected;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 2, "ef"},
        {"x" + flag + accent, 2, flag + accent},
        {"x" + flag + accent, 1, accent},
        {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastGraphemes(c.text, c.n), c.expected) << c.text.toStdString();
}

TEST(ConsoleMarkdown, SnapshotAfterClearListsConstantsInOrder) {
    ScriptEvaluator ev;
    ev.run("clear");
    const QDateTime when(QDate(2025, 3, 14), QTime(9, 26));
    const ConsoleText log{"\n\nfirst\n\uFFFCsecond\n\n", {}, {}};
    QString expected =
        "# MAT LAB session\n\n_2025-03-14 09:26_\n\n```\nfirst\n\uFFFCsecond\n```\n\n## Variables\n\n";
    for (const QString& name : ScriptEvaluator::baseVars().keys()) {
        if (name == "pi" || name == "e") continue;
        expected += "- `" + name + "` = `" + formatNumber(ev.vars.value(name)) + "`\n";
    }
    EXPECT_EQ(consoledoc::markdownSnapshot(log, ev.vars, ev.functions, when), expected);
    const QStringList order{"G",  "NA",   "Rgas", "ans", "c",  "eV",  "g",
                            "hP", "hbar", "kB",   "me",  "mp", "phi", "tau"};
    qsizetype at = 0;
    for (const QString& name : order) {
        const qsizetype next = expected.indexOf("- `" + name + "` = ", at);
        EXPECT_GT(next, at) << name.toStdString();
        at = next;
    }
    EXPECT_TRUE(expected.contains("- `ans` = `0`\n"));
}

TEST(ConsoleMarkdown, ParserSeesHeadingCodeBlockAndLists) {
    const QString cmark = QStandardPaths::findExecutable("cmark");
    ASSERT_FALSE(cmark.isEmpty()) << "cmark is installed by scripts/setup.sh";
    ScriptEvaluator ev;
    ev.run("b = 2");
    ev.run("a = 0.1 + 0.2");
    ev.run("f(x) = x^2");
    // The text holds a fence of its own; it must stay inside the one code block.
    const ConsoleText log{"a = 0.1 + 0.2\n```\n# not a heading\n<b>x</b>", {}, {}};
    const QString md = consoledoc::markdownSnapshot(log, ev.vars, ev.functions, QDateTime::currentDateTime());
    EXPECT_NE(md.indexOf("- `Rgas` = "), -1);
    EXPECT_LT(md.indexOf("- `Rgas` = "), md.indexOf("- `a` = `0.3`"));
    EXPECT_LT(md.indexOf("- `a` = `0.3`"), md.indexOf("- `ans` = "));
    EXPECT_LT(md.indexOf("- `ans` = "), md.indexOf("- `b` = `2`"));
    EXPECT_LT(md.indexOf("- `b` = `2`"), md.indexOf("- `c` = "));
    EXPECT_TRUE(md.endsWith("\n## Functions\n\n- `f(x)` = `x^2`\n"));

    QProcess p;
    p.start(cmark, {});
    ASSERT_TRUE(p.waitForStarted());
    p.write(md.toUtf8());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished());
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(html.count("<h1>"), 1);
    EXPECT_TRUE(html.contains("<h1>MAT LAB session</h1>"));
    EXPECT_EQ(html.count("<pre>"), 1);
    EXPECT_TRUE(
        html.contains("<pre><code>a = 0.1 + 0.2\n```\n# not a heading\n&lt;b&gt;x&lt;/b&gt;\n</code></pre>"));
    EXPECT_TRUE(html.contains("<h2>Variables</h2>"));
    EXPECT_TRUE(html.contains("<li><code>a</code> = <code>0.3</code></li>"));
    EXPECT_TRUE(html.contains("<h2>Functions</h2>"));
    EXPECT_TRUE(html.contains("<li><code>f(x)</code> = <code>x^2</code></li>"));
}

TEST(ConsoleMarkdown, ExportWritesFileAndKeepsDocumentAddress) {
    QTemporaryDir dir;
    SimDefaults defaults;
    ConsoleSession session(defaults);
    session.consoleLog = ConsoleText{"hello", {}, {}};
    session.consoleDocumentURL = dir.filePath("open.nml");
    const QDateTime when(QDate(2025, 1, 2), QTime(3, 4));
    ASSERT_TRUE(session.exportMarkdown(dir.filePath("s.md"), when).ok());
    EXPECT_EQ(readAll(dir.filePath("s.md")),
              consoledoc::markdownSnapshot(session.consoleLog, session.consoleEvaluator.vars,
                                           session.consoleEvaluator.functions, when)
                  .toUtf8());
    EXPECT_EQ(session.consoleDocumentURL, dir.filePath("open.nml"));
}
