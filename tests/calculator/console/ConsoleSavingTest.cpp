// The console's saved state in its store: images encoded once, a save that writes what changed,
// the store equal to the document after every kind of change, and a console killed while typing
// that loses at most the line it was entering.
#include "calculator/console/ConsoleFormatting.h"
#include "calculator/console/ConsoleWorkspace.h"
#include "calculator/console/LockHolder.h"
#include "platform/PropertyList.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/SimDefaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <thread>

using namespace tovrika;
using namespace tovrika::consolerich;
using platform::sim::SimDefaults;
using test::LockHolder;
using test::waitForOutput;

namespace {

// Images drawn anew at every call, as the program's plots are: the same pixels each time for the
// same expression, a new image object each time.
ConsolePlotImages freshPlots() {
    ConsolePlotImages plots;
    plots.plotImage = [](const CompiledFunction& fn, const QString&, const ConsoleLook& look) {
        QImage image(48, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(look.light ? Qt::white : Qt::black);
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, std::clamp(int(12 - 3 * fn(x / 3.0 - 8)), 0, 23), qRgb(0, 0, 255));
        return image;
    };
    plots.specialPlotImage = [](const QString& command, ScriptEvaluator&, const ConsoleLook&) {
        consoleplots::SpecialPlot special;
        if (command.startsWith(QLatin1String("plotnorm"))) {
            QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(200, 100, int(command.size())));
            special.image = image;
        }
        return special;
    };
    return plots;
}

QStringList blockSources(const QTextDocument& doc) {
    QStringList out;
    for (const Run& r : runs(doc, BlockUnit))
        out << formatAt(doc, r.range.start).stringProperty(BlockSource);
    return out;
}

int distinctImages(const ConsoleText& text) {
    QSet<QByteArray> pngs;
    for (const ConsoleImage& image : text.images)
        pngs.insert(image.png);
    return int(pngs.size());
}

class ConsoleSavingTest : public ::testing::Test {
protected:
    void SetUp() override { ws->restoreOnce(); }

    // The console again after a restart: the store closed and opened again.
    void restart() {
        ws.reset();
        store.reset();
        store = std::make_shared<ConsoleStore>(dir.filePath("console"));
        ws = std::make_unique<ConsoleWorkspace>(defaults, evaluator, plots, store);
        ws->restoreOnce();
    }
    // Saves, and the store then holds exactly the document.
    void expectSaved(const char* after) {
        ws->saveConsoleState();
        EXPECT_EQ(store->saved().log, capture(ws->document)) << "after " << after;
    }

    QTemporaryDir dir;
    SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsolePlotImages plots = freshPlots();
    std::shared_ptr<ConsoleStore> store = std::make_shared<ConsoleStore>(dir.filePath("console"));
    std::unique_ptr<ConsoleWorkspace> ws =
        std::make_unique<ConsoleWorkspace>(defaults, evaluator, plots, store);
};

} // namespace

TEST_F(ConsoleSavingTest, EachImageIsEncodedOnce) {
    const QStringList lines{"a = 1",        "plot(sin(x))", "plotnorm(0, 1)", "b = a + 1",
                            "plot(sin(x))", "c = 3",        "plotnorm(0, 1)", "plot(cos(x))"};
    for (const QString& line : lines) {
        ASSERT_TRUE(ws->consoleSubmit(line));
        // Every submit evaluates and draws every block again; only new pictures are encoded.
        EXPECT_EQ(ws->document.pngEncodes(), distinctImages(capture(ws->document))) << line.toStdString();
    }
    const int encoded = ws->document.pngEncodes();
    ws->recomputeDocument();
    ws->saveConsoleState();
    EXPECT_EQ(ws->document.pngEncodes(), encoded);

    // The other look: its pictures are new; back to the first, nothing is encoded again.
    ws->look.light = !ws->look.light;
    ws->recomputeDocument();
    const int otherLook = ws->document.pngEncodes();
    EXPECT_GT(otherLook, encoded);
    ws->look.light = !ws->look.light;
    ws->recomputeDocument();
    EXPECT_EQ(ws->document.pngEncodes(), otherLook);
}

TEST_F(ConsoleSavingTest, AnEnterWritesItsOwnBlockNotTheDocument) {
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(ws->consoleSubmit(QStringLiteral("v%1 = %1 + 1").arg(i)));
    store->compact();
    store->waitForWrites();
    const qint64 whole =
        QFileInfo(dir.filePath(QStringLiteral("console/snapshot-%1.json").arg(store->generation()))).size();
    ASSERT_GT(whole, 0);
    ASSERT_TRUE(ws->consoleSubmit(QStringLiteral("w = 2")));
    const qint64 oneEnter = store->journalBytes();
    EXPECT_GT(oneEnter, 0);
    EXPECT_LT(oneEnter * 10, whole) << oneEnter << " bytes for one block of 41, the whole is " << whole;
}

// Every kind of change the console makes, each followed by a save: the store's document is the
// document, so a restart shows it as it was.
TEST_F(ConsoleSavingTest, TheStoreFollowsEveryChangeOfTheDocument) {
    ASSERT_TRUE(ws->consoleSubmit("a = 2"));
    expectSaved("a block");
    ASSERT_TRUE(ws->consoleSubmit("plot(sin(x))"));
    ASSERT_TRUE(ws->consoleSubmit("b = a^2"));
    expectSaved("three blocks");

    QTextCursor end(&ws->document);
    end.movePosition(QTextCursor::End);
    end.insertText("notes typed at the end");
    expectSaved("typing");

    QTextCursor word(&ws->document);
    word.movePosition(QTextCursor::End);
    word.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    word.mergeCharFormat(boldFormat);
    expectSaved("bold");

    const Range first = runs(ws->document, BlockUnit).first().range;
    QTextCursor paragraph(&ws->document);
    paragraph.setPosition(first.start);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    paragraph.mergeBlockFormat(right);
    expectSaved("an alignment");

    ASSERT_TRUE(ws->editBlock(first.start).has_value());
    ws->insertFormulaBlock("a = 3");
    expectSaved("an edited block (every later block changes)");

    ASSERT_TRUE(ws->deleteBlock(runs(ws->document, BlockUnit)[1].value));
    expectSaved("a deleted block");

    ws->submitConsoleEntry("x = 5");
    ws->submitConsoleEntry("# a note");
    expectSaved("log entries");
    ws->replayConsole();
    expectSaved("a replay");

    ws->hideFrames();
    expectSaved("hidden frames");
    EXPECT_EQ(store->saved().hiddenFrames, ws->session.hiddenFrames);
    ws->showFrames();
    expectSaved("frames shown again");

    // Another look, as a skin change brings it: the images are drawn in it.
    ws->look.light = !ws->look.light;
    if (!ws->restyle()) ws->recomputeDocument();
    expectSaved("a look change");
    // Once more without running anything: only what changes is drawn and recoloured.
    ws->look.light = !ws->look.light;
    ASSERT_TRUE(ws->restyle());
    expectSaved("a look change that runs nothing");

    QTextCursor middle(&ws->document);
    middle.setPosition(0);
    middle.insertText("a title\n");
    expectSaved("typing at the start");

    const ConsoleText saved = capture(ws->document);
    const ScriptVars vars = evaluator.vars;
    restart();
    EXPECT_EQ(capture(ws->document), saved);
    EXPECT_EQ(ws->session.consoleCommands, (QStringList{"x = 5", "# a note"}));
    EXPECT_EQ(evaluator.vars.value("b"), vars.value("b"));

    ws->consoleClearProject();
    expectSaved("a cleared project");
    store->waitForWrites();
    for (const QString& name : QDir(dir.filePath("console")).entryList(QDir::Files)) {
        QFile file(dir.filePath("console/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("notes typed"))
            << "the cleared text stays in " << name.toStdString();
    }
    restart();
    EXPECT_TRUE(blockSources(ws->document).isEmpty());
    EXPECT_FALSE(capture(ws->document).text.contains("notes typed"));
}

// Random edits of the text, its character and paragraph formats and its images, each saved: the
// store always holds exactly the document.
TEST_F(ConsoleSavingTest, RandomEditsAreSavedExactly) {
    std::mt19937 random(20260116);
    auto anyPosition = [&] { return int(random() % (textLength(ws->document) + 1)); };
    auto charFormat = [&] {
        QTextCharFormat f;
        switch (random() % 4) {
        case 0:
            f.setFontWeight(QFont::Bold);
            break;
        case 1:
            f.setForeground(QColor(int(random() % 256), 0, 0));
            break;
        case 2:
            f.setFontItalic(true);
            break;
        default:
            break;
        }
        return f;
    };
    auto blockFormat = [&] {
        QTextBlockFormat f;
        const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        f.setAlignment(aligns[random() % 3]);
        return f;
    };
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int step = 0; step < 400; ++step) {
        QTextCursor c(&ws->document);
        c.setPosition(anyPosition());
        const int op = int(random() % 7);
        switch (op) {
        case 0:
            c.insertText(QString("xyz").left(1 + random() % 3), charFormat());
            break;
        case 1:
            c.insertBlock(blockFormat(), charFormat());
            break;
        case 2:
            c.setPosition(anyPosition(), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        case 3:
            c.setPosition(anyPosition(), QTextCursor::KeepAnchor);
            c.mergeCharFormat(charFormat());
            break;
        case 4:
            c.setBlockFormat(blockFormat());
            break;
        case 5:
            c.setBlockCharFormat(charFormat());
            break;
        default:
            picture.fill(QColor(int(random() % 4) * 60, 0, 0));
            c.insertText(QString(QChar::ObjectReplacementCharacter), imageFormat(ws->document, picture));
            break;
        }
        ws->saveConsoleState();
        ASSERT_EQ(store->saved().log, capture(ws->document)) << "step " << step << ", edit " << op;
        if (step % 50 == 49) {
            // What is on disk reads back as the document, as a killed program leaves it.
            const QString folder = dir.filePath("console"),
                          killed = dir.filePath(QStringLiteral("killed%1").arg(step));
            QDir().mkpath(killed);
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                if (name != "lock") QFile::copy(folder + u'/' + name, killed + u'/' + name);
            ConsoleStore reader(killed);
            ASSERT_TRUE(reader.load());
            ASSERT_EQ(reader.saved().log, capture(ws->document)) << "step " << step;
        }
    }
}

// Two windows' consoles share the store; each one's saved state is the console it shows.
TEST_F(ConsoleSavingTest, TwoConsolesSaveInTurn) {
    ScriptEvaluator otherEvaluator;
    ConsoleWorkspace other(defaults, otherEvaluator, plots, store);
    other.restoreOnce();
    ASSERT_TRUE(ws->consoleSubmit("a = 1"));
    ASSERT_TRUE(other.consoleSubmit("z = 26"));
    EXPECT_EQ(store->saved().log, capture(other.document));
    ASSERT_TRUE(ws->consoleSubmit("b = 2"));
    EXPECT_EQ(store->saved().log, capture(ws->document));
    EXPECT_EQ(store->saved().history, (QStringList{"a = 1", "b = 2"}));
}

namespace {

// What a user does in one of two consoles on one folder.
struct Step {
    // block: a formula block at the end; alignRight: the entry with the line right-aligned, and
    // the log's list read again from the document, as the next log operation does.
    enum Kind { enter, enterFirst, block, alignRight, open, close };
    int console;
    Kind kind;
    QString line = {};
};

// The console windows of the steps: each with its own interpreter and defaults, and with one store
// for all (windows of one program) or one each (copies of the program).
class Consoles {
public:
    Consoles(QString folder, bool oneStore) : folder_(std::move(folder)), oneStore_(oneStore) {}

    void run(const Step& step) {
        Window& w = windows_[step.console];
        if (step.kind == Step::close) {
            w.console.reset();
            w.store.reset();
            return;
        }
        if (!w.console || step.kind == Step::open) {
            w.console.reset();
            w.store = oneStore_ ? shared_.lock() : nullptr;
            if (!w.store) w.store = std::make_shared<ConsoleStore>(folder_);
            if (oneStore_) shared_ = w.store;
            w.console = std::make_unique<ConsoleWorkspace>(w.defaults, w.evaluator, ConsolePlotImages::none(),
                                                           w.store);
            w.console->restoreOnce();
        }
        if (step.kind == Step::open) return;
        ConsoleWorkspace& ws = *w.console;
        if (step.kind == Step::block) {
            ws.insertFormulaBlock(step.line, textLength(ws.document));
        } else if (step.kind == Step::alignRight) {
            const auto run = firstRun(ws.document, LogIndex, ws.session.consoleCommands.indexOf(step.line));
            ASSERT_TRUE(run);
            QTextCursor cursor(&ws.document);
            cursor.setPosition(run->start);
            cursor.setPosition(run->end(), QTextCursor::KeepAnchor);
            consoleformat::setConsoleAlign(cursor, Qt::AlignRight);
            ws.harvestConsoleDocument();
        } else {
            if (step.kind == Step::enterFirst) ws.consoleInsertIndex = 0;
            ws.submitConsoleEntry(step.line);
        }
        ws.saveConsoleState();
    }
    const QStringList* commands(int console) const {
        const Window& w = windows_[console];
        return w.console ? &w.console->session.consoleCommands : nullptr;
    }

private:
    struct Window {
        SimDefaults defaults;
        ScriptEvaluator evaluator;
        std::shared_ptr<ConsoleStore> store;
        std::unique_ptr<ConsoleWorkspace> console;
    };
    QString folder_;
    bool oneStore_;
    std::weak_ptr<ConsoleStore> shared_;
    Window windows_[2];
};

// Where the saved document shows log entries: each entry's mark (its place in the list) with the
// text of its run of characters and where that run stands. Its link names that place too.
struct ShownEntry {
    qint64 index;
    QString text;
    qsizetype start;
    qsizetype end;
};

QList<ShownEntry> shownEntries(const ConsoleText& log) {
    QList<ShownEntry> out;
    for (const ConsoleSpan& span : log.spans) {
        if (!span.logIndex) continue;
        const QString text = log.text.mid(span.start, span.length);
        if (!out.isEmpty() && out.last().index == *span.logIndex && span.start == out.last().end) {
            out.last().text += text;
            out.last().end = span.start + span.length;
        } else {
            out.append({*span.logIndex, text, span.start, span.start + span.length});
        }
        if (!span.link.isEmpty()) {
            EXPECT_EQ(span.link, QStringLiteral("ostedit://%1").arg(*span.logIndex))
                << "a link of another entry";
        }
    }
    return out;
}

} // namespace

// Two consoles on one folder enter log entries in turn: two windows of one program, a window
// opened again, two copies of the program. Every entry of both is in the folder afterwards, and
// the document shows each entry once, in the list's order, on lines of its own, with its mark
// naming its own command, also where one console's entry went in before the other's. Each formula
// block is shown once, and a right-aligned line stays right-aligned and the others left, also
// where both drew the log again and in random orders of the same steps.
TEST(ConsoleSharing, TwoConsolesOfOneFolderKeepEveryEntryOnItsOwnCommand) {
    using K = Step::Kind;
    const QList<Step> inTurn{{0, K::enter, "# a0"}, {1, K::enter, "# b0"}, {0, K::enter, "# a1"},
                             {1, K::enter, "# b1"}, {0, K::enter, "# a2"}, {1, K::enter, "b = 2"}};
    const QList<Step> firstBefore{{0, K::enter, "# a0"}, {1, K::open},          {0, K::enter, "a = 1"},
                                  {1, K::enter, "# b0"}, {0, K::enter, "# a1"}, {1, K::enterFirst, "# b1"},
                                  {0, K::enter, "# a2"}, {1, K::enter, "# b2"}};
    const QList<Step> reopened{{0, K::enter, "# a0"}, {1, K::open},          {0, K::enter, "# a1"},
                               {1, K::enter, "# b0"}, {0, K::close},         {0, K::open},
                               {0, K::enter, "# a2"}, {1, K::enter, "# b1"}, {1, K::close},
                               {0, K::enter, "# a3"}};
    // Both draw the log again around a formula block, and one then appends.
    const QList<Step> bothFirst{{0, K::enter, "# a0"}, {0, K::block, "x = 1"},     {0, K::enter, "# a1"},
                                {1, K::open},          {1, K::enterFirst, "# b0"}, {0, K::enterFirst, "# a2"},
                                {1, K::enter, "# b1"}, {0, K::block, "y = x + 1"}, {0, K::enter, "# a3"}};
    // One right-aligns a line while the other puts an entry first and then appends.
    const QList<Step> aligned{{0, K::enter, "# a0"},      {0, K::enter, "# a1"},      {1, K::open},
                              {1, K::alignRight, "# a1"}, {0, K::enterFirst, "# a2"}, {1, K::enter, "# b0"},
                              {0, K::enter, "# a3"}};
    struct Case {
        std::string name;
        bool oneStore;
        QList<Step> steps;
    };
    QList<Case> cases{
        {"two windows in turn", true, inTurn},
        {"two copies in turn", false, inTurn},
        {"a window's entry before the other's", true, firstBefore},
        {"a copy's entry before the other's", false, firstBefore},
        {"windows closed and opened again", true, reopened},
        {"two windows draw the log again around a block", true, bothFirst},
        {"two copies draw the log again around a block", false, bothFirst},
        {"a window's right-aligned line and the other's entry before it", true, aligned},
        {"a copy's right-aligned line and the other's entry before it", false, aligned},
    };
    // Both consoles in a random order: entries at the end and first, blocks, aligned lines.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        QList<Step> steps;
        for (int i = 0; i < 14; ++i) {
            const int console = int(random() % 2);
            const auto kind =
                std::array{K::enter, K::enter, K::enterFirst, K::block, K::alignRight}[random() % 5];
            const QString line = kind == K::block        ? QStringLiteral("v%1x%2 = %2").arg(console).arg(i)
                                 : kind == K::alignRight ? QString()
                                                         : QStringLiteral("# c%1e%2").arg(console).arg(i);
            steps.append({console, kind, line});
        }
        cases.append({"random " + std::to_string(seed), seed % 2 == 0, steps});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("console");
        QStringList entered, blocks, right;
        {
            Consoles consoles(folder, c.oneStore);
            for (Step step : c.steps) {
                if (step.kind == K::alignRight && step.line.isEmpty()) {
                    const QStringList* own = consoles.commands(step.console);
                    if (!own || own->isEmpty()) continue;
                    step.line = own->value(qsizetype(own->size() / 2));
                }
                consoles.run(step);
                if (step.kind == K::block) blocks << step.line;
                if (step.kind == K::alignRight) right << step.line;
                if (step.kind == K::enter || step.kind == K::enterFirst) {
                    entered << step.line;
                    // The console itself still shows its own entries.
                    ASSERT_TRUE(consoles.commands(step.console));
                    EXPECT_TRUE(consoles.commands(step.console)->contains(step.line));
                }
            }
        }
        ConsoleStore store(folder);
        ASSERT_TRUE(store.load());
        const ConsoleState& state = store.saved();
        QStringList commands = state.commands, all = entered;
        commands.sort();
        all.sort();
        EXPECT_EQ(commands, all) << "every entry of both, once";
        // Each entry is shown once, in the list's order, on lines of its own.
        QList<qint64> marks;
        for (const ShownEntry& shown : shownEntries(state.log)) {
            ASSERT_LT(shown.index, state.commands.size());
            marks << shown.index;
            const QString& command = state.commands[shown.index];
            if (command.startsWith(u'#')) {
                EXPECT_EQ(shown.text, command.mid(2)) << "entry " << shown.index << " shows another command";
            }
            EXPECT_TRUE(shown.start == 0 || state.log.text[shown.start - 1] == u'\n')
                << "entry " << shown.index << " joins the line before it";
            EXPECT_TRUE(shown.end == state.log.text.size() || state.log.text[shown.end] == u'\n')
                << "entry " << shown.index << " runs into the line after it";
        }
        QList<qint64> inOrder;
        for (qint64 i = 0; i < state.commands.size(); ++i)
            inOrder << i;
        EXPECT_EQ(marks, inOrder) << state.log.text.toStdString();
        // Each formula block once, under an id of its own.
        QStringList shownBlocks;
        QList<qint64> ids;
        qsizetype blockEnd = -1;
        for (const ConsoleSpan& span : state.log.spans) {
            if (!span.blockUnit) continue;
            if (ids.isEmpty() || ids.last() != *span.blockUnit || span.start != blockEnd) {
                EXPECT_FALSE(ids.contains(*span.blockUnit)) << "block " << *span.blockUnit << " shown twice";
                ids << *span.blockUnit;
                shownBlocks << span.blockSource.value_or(QString());
            }
            blockEnd = span.start + span.length;
        }
        shownBlocks.sort();
        blocks.sort();
        EXPECT_EQ(shownBlocks, blocks) << state.log.text.toStdString();
        // A line's alignment stays with it, in the list and in the document.
        for (qsizetype i = 0; i < state.commands.size(); ++i) {
            const bool isRight = right.contains(state.commands[i]);
            EXPECT_EQ(consoleformat::consoleAlignment(state.aligns, i),
                      isRight ? Qt::AlignRight : Qt::AlignLeft)
                << state.commands[i].toStdString() << " in " << state.aligns.join(' ').toStdString();
            for (const ConsoleSpan& span : state.log.spans)
                if (span.logIndex == i) {
                    EXPECT_EQ(span.align == ConsoleAlign::Right, isRight)
                        << state.commands[i].toStdString() << " shown with another alignment";
                }
        }
        EXPECT_LE(state.aligns.size(), state.commands.size()) << state.aligns.join(' ').toStdString();
    }
}

// A record of the journal that does not read (here a stray byte in the middle of one): the lines
// around it are all there after the restart, and the console says once, in red, where the journal's
// bytes were kept.
TEST_F(ConsoleSavingTest, ADamagedJournalKeepsTheOtherLinesAndIsToldOnce) {
    store->setCompactBytes(std::numeric_limits<qint64>::max());
    QStringList lines;
    for (int i = 0; i < 30; ++i) {
        lines << QStringLiteral("v%1 = %1").arg(i);
        ASSERT_TRUE(ws->consoleSubmit(lines.last()));
    }
    const QString journal = dir.filePath("console/journal-0.log");
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> records = f.readAll().split('\n');
    f.close();
    ASSERT_GT(records.size(), 30);
    // The record that entered the fifth line.
    const auto fifth = std::find_if(records.begin(), records.end(), [](const QByteArray& r) {
        return r.contains("v4 = 4") && r.contains("\"text\"");
    });
    ASSERT_NE(fifth, records.end());
    fifth->insert(fifth->size() / 2, '\x01');
    // As a killed program leaves it: its store closes without folding the journal.
    ws.reset();
    const QString folder = dir.filePath("console"), damaged = dir.filePath("damaged");
    QDir().mkpath(damaged);
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name != "lock") QFile::copy(folder + u'/' + name, damaged + u'/' + name);
    QFile out(damaged + "/journal-0.log");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(records.join('\n'));
    out.close();

    const QString told = "Part of the saved console could not be read";
    for (int opening = 0; opening < 2; ++opening) {
        store = std::make_shared<ConsoleStore>(damaged);
        ScriptEvaluator fresh;
        ConsoleWorkspace console(defaults, fresh, plots, store);
        console.restoreOnce();
        const QStringList kept = blockSources(console.document);
        QStringList expected = lines;
        expected.removeAt(4);
        for (const QString& line : expected)
            EXPECT_TRUE(kept.contains(line)) << line.toStdString() << " lost (opening " << opening << ")";
        EXPECT_EQ(capture(console.document).text.count(told), opening == 0 ? 1 : 0) << "opening " << opening;
        EXPECT_EQ(fresh.vars.value("v29"), 29);
        // A second window's console of the same program is not told again.
        ScriptEvaluator second;
        ConsoleWorkspace other(defaults, second, plots, store);
        other.restoreOnce();
        EXPECT_FALSE(capture(other.document).text.contains(told));
    }
    EXPECT_TRUE(QFile::exists(damaged + "/journal-0.log.damaged"));
}

// A picture pasted into the console whose PNG is larger than a saved console takes (noise does
// not compress): it is kept smaller, and the lines entered after it are saved with it.
TEST_F(ConsoleSavingTest, APastedPictureTooLargeToSaveKeepsTheLinesAfterIt) {
    ASSERT_TRUE(ws->consoleSubmit("before = 1"));
    QImage noise(2100, 2100, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    QByteArray whole;
    QBuffer buffer(&whole);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && noise.save(&buffer, "PNG", 80));
    ASSERT_GT(whole.size(), consoledoc::kMaxImageBytes);
    ws->document.addResource(QTextDocument::ImageResource, QUrl("pasted-photo"), noise);
    QTextCursor end(&ws->document);
    end.movePosition(QTextCursor::End);
    end.insertImage(QStringLiteral("pasted-photo"));
    for (const char* line : {"after = 2", "later = 3"})
        ASSERT_TRUE(ws->consoleSubmit(line));
    restart();
    const QStringList kept = blockSources(ws->document);
    for (const char* line : {"before = 1", "after = 2", "later = 3"})
        EXPECT_TRUE(kept.contains(line)) << line << " lost";
    const ConsoleText saved = capture(ws->document);
    ASSERT_FALSE(saved.images.isEmpty());
    const auto photo = std::max_element(
        saved.images.begin(), saved.images.end(),
        [](const ConsoleImage& a, const ConsoleImage& b) { return a.png.size() < b.png.size(); });
    const QImage back = imageFromPng(photo->png);
    EXPECT_LE(photo->png.size(), consoledoc::kMaxImageBytes);
    EXPECT_GT(back.width(), 1000) << "kept smaller, not dropped";
}

// Saves that fail (here: no file may grow, as on a full disk) are told once, in the console, and
// what was entered meanwhile goes with the first save that can be made again.
TEST_F(ConsoleSavingTest, FailingSavesAreToldOnceAndNothingEnteredIsLost) {
    ASSERT_TRUE(ws->consoleSubmit("a = 1"));
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = was;
    full.rlim_cur = 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    for (const char* line : {"b = 2", "c = 3"})
        ws->consoleSubmit(line);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
    std::signal(SIGXFSZ, oldHandler);
    const QString told = QStringLiteral("could not be saved");
    EXPECT_EQ(ws->document.toPlainText().count(told), 1) << ws->document.toPlainText().toStdString();
    ASSERT_TRUE(ws->consoleSubmit("d = 4"));
    EXPECT_FALSE(ws->session.untoldSaveFault());
    restart();
    const QStringList kept = blockSources(ws->document);
    for (const char* line : {"a = 1", "b = 2", "c = 3", "d = 4"})
        EXPECT_TRUE(kept.contains(line)) << line << " lost";
}

namespace {

QString typedLine(int i) {
    return i % 7 == 6 ? QStringLiteral("plot(sin(x) + %1)").arg(i) : QStringLiteral("v%1 = %1 + 1").arg(i);
}

} // namespace

// A console killed with SIGKILL at random moments while lines are typed into it: each time, every
// line it entered before the kill is there after a restart, and at most one more (the one it was
// entering). The typist folds its journal often, so kills also come while a snapshot is written.
TEST(ConsoleKill, EveryLineEnteredBeforeAKillIsThereOnReopen) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console"), preferences = dir.filePath("prefs");
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    int kept = 0; // lines the saved console holds
    for (int round = 0; round < 5; ++round) {
        QProcess typist;
        typist.start(QStringLiteral(TOVRIKA_CONSOLE_WRITER), {folder, preferences, QStringLiteral("12000")});
        ASSERT_TRUE(typist.waitForStarted());
        // Typed ahead, as a fast typist does: the console works through them one by one.
        QByteArray lines;
        for (int i = kept; i < kept + 30; ++i)
            lines += typedLine(i).toUtf8() + '\n';
        typist.write(lines);
        const int killAfter = 1 + int(random() % 20);
        QByteArray out;
        while (out.count("entered") < killAfter) {
            ASSERT_TRUE(typist.waitForReadyRead(60000)) << typist.readAllStandardError().constData();
            out += typist.readAllStandardOutput();
        }
        // Not a wait for anything: the kill lands anywhere in the work on the next line
        // (evaluating, drawing, saving or folding the journal).
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
        ::kill(pid_t(typist.processId()), SIGKILL);
        ASSERT_TRUE(typist.waitForFinished(60000));
        out += typist.readAllStandardOutput();
        const int entered = int(out.count("entered"));

        platform::linux_backend::FileDefaults defaults(preferences,
                                                       QStringLiteral("com.kolbar.ostrevan-calculator"));
        auto store = std::make_shared<ConsoleStore>(folder);
        ScriptEvaluator evaluator;
        ConsoleWorkspace reopened(defaults, evaluator, ConsolePlotImages::none(), store);
        reopened.restoreOnce();
        const QStringList sources = blockSources(reopened.document);
        EXPECT_GE(sources.size(), kept + entered)
            << "round " << round << ": lines entered before the kill are lost";
        EXPECT_LE(sources.size(), kept + entered + 1) << "round " << round;
        for (int i = 0; i < sources.size(); ++i)
            ASSERT_EQ(sources[i], typedLine(i)) << "round " << round;
        kept = int(sources.size());
        ASSERT_GT(kept, 0);
        EXPECT_EQ(reopened.session.consoleHistory.last(), typedLine(kept - 1)) << "round " << round;
        const int lastValue = kept - 1 - (typedLine(kept - 1).startsWith("plot") ? 1 : 0);
        EXPECT_EQ(evaluator.vars.value(QStringLiteral("v%1").arg(lastValue)), lastValue + 1)
            << "round " << round;
        EXPECT_FALSE(evaluator.vars.contains(QStringLiteral("v%1").arg(kept))) << "round " << round;
        EXPECT_TRUE(QDir(folder).entryList({"*.damaged"}).isEmpty()) << "round " << round;
    }
}

namespace {

// A calculator's console started on `folder`, as at the program's start: its store and evaluator
// are the caller's, to outlive it or be asked after it.
std::unique_ptr<ConsoleWorkspace> startConsole(const QString& folder, SimDefaults& defaults,
                                               std::shared_ptr<ConsoleStore>& store,
                                               ScriptEvaluator& evaluator) {
    store = std::make_shared<ConsoleStore>(folder);
    auto ws = std::make_unique<ConsoleWorkspace>(defaults, evaluator, ConsolePlotImages::none(), store);
    ws->restoreOnce();
    return ws;
}

// Whether the image is the typist's plot of x/n: one blue pixel in each column, where the line is.
bool isPlotOfXOver(const QImage& image, int n) {
    if (image.size() != QSize(64, 32)) return false;
    for (int x = 0; x < image.width(); ++x) {
        const int y = std::clamp(int(16 - 4 * ((x / 4.0 - 8) / n)), 0, 31);
        if (image.pixel(x, y) != qRgb(0, 0, 255)) return false;
    }
    return true;
}

} // namespace

// Two calculators of one home (two processes of one account) enter lines into one console folder
// at once: every line of both is there afterwards, each block under an id of its own (both number
// their blocks from the same start) and with its own output.
TEST(ConsoleKill, TwoProcessesOfOneAccountKeepEveryLine) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    const int each = 10;
    QProcess typists[2];
    QStringList all;
    for (int t = 0; t < 2; ++t) {
        typists[t].start(QStringLiteral(TOVRIKA_CONSOLE_WRITER),
                         {folder, dir.filePath(QStringLiteral("prefs%1").arg(t)), QStringLiteral("12000")});
        ASSERT_TRUE(typists[t].waitForStarted());
    }
    for (int t = 0; t < 2; ++t) {
        QByteArray lines;
        for (int i = 0; i < each; ++i) {
            // Every fifth line plots x/1 ... x/4.
            all << (i % 5 == 4 ? QStringLiteral("plot(x/%1)").arg(1 + 2 * t + i / 5)
                               : QStringLiteral("p%1v%2 = %2").arg(t).arg(i));
            lines += all.last().toUtf8() + '\n';
        }
        typists[t].write(lines);
    }
    for (QProcess& typist : typists) {
        QByteArray out;
        while (!out.contains(QByteArray("entered ") + QByteArray::number(each) + '\n')) {
            ASSERT_TRUE(typist.waitForReadyRead(60000)) << typist.readAllStandardError().constData();
            out += typist.readAllStandardOutput();
        }
    }
    // Killed: what each saved is on disk, unfolded.
    for (QProcess& typist : typists) {
        ::kill(pid_t(typist.processId()), SIGKILL);
        ASSERT_TRUE(typist.waitForFinished(60000));
    }

    SimDefaults defaults;
    auto store = std::make_shared<ConsoleStore>(folder);
    ScriptEvaluator evaluator;
    ConsoleWorkspace reopened(defaults, evaluator, ConsolePlotImages::none(), store);
    reopened.restoreOnce();
    const QStringList sources = blockSources(reopened.document);
    for (const QString& line : all)
        EXPECT_EQ(sources.count(line), 1) << line.toStdString();
    for (const QString& line : all)
        EXPECT_TRUE(reopened.session.consoleHistory.contains(line)) << line.toStdString();
    EXPECT_TRUE(QDir(folder).entryList({"*.damaged"}).isEmpty());

    QSet<qint64> ids;
    const ConsoleText shown = capture(reopened.document);
    for (const consolerich::Run& block : runs(reopened.document, BlockUnit)) {
        const QString line = formatAt(reopened.document, block.range.start).stringProperty(BlockSource);
        EXPECT_FALSE(ids.contains(block.value)) << "id " << block.value << " again at " << line.toStdString();
        ids.insert(block.value);
        if (!line.startsWith("plot(")) continue;
        QImage plot;
        for (const ConsoleImage& image : shown.images)
            if (image.position >= block.range.start && image.position < block.range.end())
                plot = QImage::fromData(image.png, "PNG");
        EXPECT_TRUE(isPlotOfXOver(plot, line.mid(7, 1).toInt()))
            << line.toStdString() << " shows another plot";
    }
    // The block a delete names by its id is the one that goes: here the last one, whose id the
    // other typist had given its own block too.
    const consolerich::Run doomed = runs(reopened.document, BlockUnit).last();
    const QString last = formatAt(reopened.document, doomed.range.start).stringProperty(BlockSource);
    ASSERT_TRUE(reopened.deleteBlock(doomed.value));
    QStringList left = all, after = blockSources(reopened.document);
    left.removeAll(last);
    left.sort();
    after.sort();
    EXPECT_EQ(after, left);
}

// A calculator starts while another copy of the program holds the console folder's lock, or while
// a folder stands where the lock file goes. Its console comes at once, showing what was saved;
// the wait is told once, naming the holder; the lines entered meanwhile reach the folder when the
// holder lets go, and the next start shows every line.
TEST(ConsoleLock, LinesEnteredWhileTheFolderIsLockedAreAllThereOnTheNextStart) {
    const struct {
        const char* name;
        bool holder;
    } cases[] = {{"another process holds the lock", true}, {"a folder stands in the lock's place", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath("console");
        SimDefaults defaults;
        auto startConsole = [&](std::shared_ptr<ConsoleStore>& store, ScriptEvaluator& evaluator) {
            return ::startConsole(folder, defaults, store, evaluator);
        };
        {
            std::shared_ptr<ConsoleStore> store;
            ScriptEvaluator evaluator;
            ASSERT_TRUE(startConsole(store, evaluator)->consoleSubmit("a = 1"));
        }
        QProcess holder;
        if (c.holder) {
            holder.start(QStringLiteral(TOVRIKA_CONSOLE_WRITER), {"--hold", folder + "/lock"});
            ASSERT_TRUE(holder.waitForStarted());
            QByteArray out;
            while (!out.contains("held\n")) {
                ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.readAllStandardError().constData();
                out += holder.readAllStandardOutput();
            }
        } else {
            ASSERT_TRUE(QFile::remove(folder + "/lock"));
            ASSERT_TRUE(QDir().mkpath(folder + "/lock/inside"));
        }

        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        QElapsedTimer started;
        started.start();
        auto ws = startConsole(store, evaluator);
        EXPECT_LT(started.elapsed(), 10000) << "the console waited for the lock";
        EXPECT_EQ(blockSources(ws->document), QStringList{"a = 1"});
        if (c.holder) {
            EXPECT_TRUE(ws->notice().contains(
                QStringLiteral("in use by another process (pid %1)").arg(holder.processId())))
                << ws->notice().toStdString();
            EXPECT_FALSE(ws->document.toPlainText().contains("in use by another process"))
                << "the notice is not in the document";
        }
        QEventLoop loop;
        int taken = 0;
        store->onLockTaken([&] {
            ++taken;
            loop.quit();
        });
        for (const char* line : {"b = 2", "c = 3", "d = 4"})
            ASSERT_TRUE(ws->consoleSubmit(line));
        EXPECT_FALSE(ws->document.toPlainText().contains("could not be saved"));
        if (c.holder) {
            EXPECT_EQ(taken, 0);
            holder.closeWriteChannel();
            ASSERT_TRUE(holder.waitForFinished(60000));
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
            guard.start(60000);
            if (taken == 0) loop.exec();
            EXPECT_EQ(taken, 1) << "the freed lock was not taken";
            EXPECT_EQ(ws->notice(), QString()) << "the notice stays once the lock is had";
        }
        EXPECT_EQ(blockSources(ws->document), (QStringList{"a = 1", "b = 2", "c = 3", "d = 4"}));
        ws.reset();
        store.reset();

        ScriptEvaluator restarted;
        auto again = startConsole(store, restarted);
        EXPECT_EQ(blockSources(again->document), (QStringList{"a = 1", "b = 2", "c = 3", "d = 4"}));
        EXPECT_EQ(restarted.vars.value("d"), 4);
        // The notice was about that moment: it is no part of the saved console.
        EXPECT_FALSE(again->document.toPlainText().contains("in use by another process"));
        EXPECT_FALSE(again->document.toPlainText().contains("cannot be locked"));
    }
}

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives the typist (the console writer) lines and waits until it has entered `total` in all.
void typeLines(QProcess& typist, const QStringList& lines, int total, QByteArray& out) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    typist.write(bytes);
    ASSERT_TRUE(waitForOutput(typist, QByteArray("entered ") + QByteArray::number(total) + '\n', out))
        << typist.readAllStandardError().constData();
}

} // namespace

// A copy of the program enters lines while another holds the console folder's lock, and is killed
// before the lock frees: whether the lock was held when it started or was taken while it ran, the
// next copy that has the lock makes its lines.
TEST(ConsoleLock, LinesOfACopyKilledWhileAnotherHeldTheLockAreMadeByTheNextStart) {
    for (const bool takenWhileRunning : {false, true}) {
        SCOPED_TRACE(takenWhileRunning ? "the lock was taken while it ran"
                                       : "the lock was held at its start");
        QTemporaryDir dir;
        const QString folder = dir.filePath("console");
        SimDefaults defaults;
        {
            auto store = std::make_shared<ConsoleStore>(folder);
            ScriptEvaluator evaluator;
            ConsoleWorkspace ws(defaults, evaluator, ConsolePlotImages::none(), store);
            ws.restoreOnce();
            ASSERT_TRUE(ws.consoleSubmit("a = 1"));
        }
        QProcess holder, typist;
        QByteArray out;
        auto hold = [&] {
            holder.start(QStringLiteral(TOVRIKA_CONSOLE_WRITER), {"--hold", folder + "/lock"});
            ASSERT_TRUE(holder.waitForStarted());
            QByteArray held;
            ASSERT_TRUE(waitForOutput(holder, "held\n", held)) << holder.readAllStandardError().constData();
        };
        if (!takenWhileRunning) hold();
        typist.start(QStringLiteral(TOVRIKA_CONSOLE_WRITER),
                     {folder, dir.filePath("prefs"), QStringLiteral("12000")});
        ASSERT_TRUE(typist.waitForStarted());
        typeLines(typist, {"b = 2"}, 1, out);
        if (takenWhileRunning) hold();
        typeLines(typist, {"c = 3", "d = 4"}, 3, out);
        ::kill(pid_t(typist.processId()), SIGKILL);
        ASSERT_TRUE(typist.waitForFinished(60000));
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(60000));

        auto store = std::make_shared<ConsoleStore>(folder);
        ScriptEvaluator evaluator;
        ConsoleWorkspace next(defaults, evaluator, ConsolePlotImages::none(), store);
        next.restoreOnce();
        EXPECT_EQ(blockSources(next.document), (QStringList{"a = 1", "b = 2", "c = 3", "d = 4"}));
        EXPECT_EQ(evaluator.vars.value("d"), 4);
        EXPECT_EQ(next.session.consoleHistory, (QStringList{"a = 1", "b = 2", "c = 3", "d = 4"}));
        EXPECT_TRUE(QDir(folder).entryList({"kept-*"}).isEmpty());
    }
}

// Another process takes the console folder's lock while a calculator runs, or holds it when one
// starts; the lock file still names a process that lives but holds nothing (this one). Return
// answers at once all the same, the console names the process that holds the lock, beside the
// document and never in it, and closing does not wait either: the lines are on disk, and the next
// start shows every one of them.
TEST(ConsoleLock, ReturnAndClosingDoNotWaitForAnotherProcessAndKeepEveryLine) {
    // Far below the waits a save or a close would make for the lock, far above a loaded machine's
    // time for a line.
    constexpr qint64 kPromptMs = 3000;
    for (const bool heldAtStart : {false, true}) {
        SCOPED_TRACE(heldAtStart ? "the lock is held when the console starts"
                                 : "the lock is taken while it runs");
        QTemporaryDir dir;
        const QString folder = dir.filePath("console");
        SimDefaults defaults;
        auto startConsole = [&](std::shared_ptr<ConsoleStore>& store, ScriptEvaluator& evaluator) {
            return ::startConsole(folder, defaults, store, evaluator);
        };
        {
            std::shared_ptr<ConsoleStore> store;
            ScriptEvaluator evaluator;
            ASSERT_TRUE(startConsole(store, evaluator)->consoleSubmit("a1 = 1"));
        }
        writeFile(folder + "/lock", QByteArray::number(QCoreApplication::applicationPid()) + '\n');

        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        std::unique_ptr<ConsoleWorkspace> ws;
        if (!heldAtStart) ws = startConsole(store, evaluator);
        LockHolder holder(folder + "/lock");
        ASSERT_TRUE(holder.held);
        if (heldAtStart) ws = startConsole(store, evaluator);
        const QStringList lines{"a1 = 1", "a2 = 2", "a3 = 3", "a4 = 4", "a5 = 5"};
        for (const QString& line : lines.mid(1)) {
            QElapsedTimer entered;
            entered.start();
            ASSERT_TRUE(ws->consoleSubmit(line));
            const qint64 ms = entered.elapsed();
            EXPECT_LT(ms, kPromptMs) << line.toStdString() << ": Return waited " << ms << " ms for the lock";
        }
        EXPECT_TRUE(
            ws->notice().contains(QStringLiteral("in use by another process (pid %1)").arg(holder.pid())))
            << ws->notice().toStdString();
        EXPECT_FALSE(ws->document.toPlainText().contains("in use by another process"));
        EXPECT_EQ(blockSources(ws->document), lines);

        QElapsedTimer closing;
        closing.start();
        ws.reset();
        store.reset();
        const qint64 closed = closing.elapsed();
        EXPECT_LT(closed, kPromptMs) << "closing waited " << closed << " ms for the lock";
        ASSERT_TRUE(holder.letGo());

        ScriptEvaluator restarted;
        auto again = startConsole(store, restarted);
        EXPECT_EQ(blockSources(again->document).join(" | ").toStdString(), lines.join(" | ").toStdString());
        EXPECT_EQ(restarted.vars.value("a5"), 5);
        EXPECT_EQ(again->session.consoleHistory, lines);
        EXPECT_EQ(again->notice(), QString());
        EXPECT_FALSE(again->document.toPlainText().contains("in use by another process"));
        EXPECT_TRUE(QDir(folder).entryList({"kept-*"}).isEmpty());
    }
}

namespace {

// Holds the console's kept-file writer in the write it starts, until the test opens it. A gate that
// is never opened lets go by itself after a while and says so (a Return that ran it waited).
struct KeptWriteGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int entered = 0;
    bool timedOut = false;

    std::function<void(const QString&)> hold() {
        return [this](const QString&) {
            std::unique_lock lock(mutex);
            ++entered;
            changed.notify_all();
            if (!changed.wait_for(lock, std::chrono::seconds(20), [this] { return open; })) timedOut = true;
        };
    }
    bool waitEntered(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return entered >= n; });
    }
    void letGo() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace

// While another process holds the console folder's lock, a Return keeps the console's lines in a
// file beside the folder's: that write is made off the Return, which answers while the disk is
// slow. A write still under way when the lock frees and the lines go into the folder (the kept file
// removed) does not bring the file back after its removal, nor does a later one queued behind it:
// the next start would enter those lines again.
TEST(ConsoleLock, KeptLinesAreWrittenOffTheReturnAndNoneComesBackOnceMade) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    SimDefaults defaults;
    {
        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        ASSERT_TRUE(startConsole(folder, defaults, store, evaluator)->consoleSubmit("a1 = 1"));
    }
    KeptWriteGate gate;
    auto store = std::make_shared<ConsoleStore>(folder, ConsoleStore::Ended::madeInLoad, gate.hold());
    ScriptEvaluator evaluator;
    auto ws = std::make_unique<ConsoleWorkspace>(defaults, evaluator, ConsolePlotImages::none(), store);
    ws->restoreOnce();
    // Opened on every way out, so the store's closing never waits for it.
    const std::unique_ptr<KeptWriteGate, void (*)(KeptWriteGate*)> opener(
        &gate, [](KeptWriteGate* g) { g->letGo(); });
    LockHolder holder(folder + "/lock");
    ASSERT_TRUE(holder.held);

    ASSERT_TRUE(ws->consoleSubmit("a2 = 2"));
    ASSERT_TRUE(gate.waitEntered(1)) << "the kept lines were never written";
    EXPECT_FALSE(gate.timedOut) << "the Return waited for the kept file's write";
    EXPECT_TRUE(QDir(folder).entryList({"kept-*.json"}, QDir::Files).isEmpty())
        << "written before the held write";
    // Queued behind the write under way.
    ASSERT_TRUE(ws->consoleSubmit("a3 = 3"));
    EXPECT_FALSE(gate.timedOut) << "the Return waited for the kept file's write";

    // The lock frees; the next Return takes it, and the kept lines go into the folder.
    ASSERT_TRUE(holder.letGo());
    ASSERT_TRUE(ws->consoleSubmit("a4 = 4"));
    EXPECT_FALSE(store->lockProblem()) << "the freed lock was not taken";
    gate.letGo();
    store->waitForWrites(ConsoleStore::Writes::kept);
    EXPECT_EQ(QDir(folder).entryList({"kept-*"}, QDir::Files).join(' ').toStdString(), "")
        << "a write finished after the lines were made put their file back";

    const QStringList lines{"a1 = 1", "a2 = 2", "a3 = 3", "a4 = 4"};
    ws.reset();
    store.reset();
    ScriptEvaluator restarted;
    auto again = startConsole(folder, defaults, store, restarted);
    EXPECT_EQ(blockSources(again->document).join(" | ").toStdString(), lines.join(" | ").toStdString());
    EXPECT_EQ(again->session.consoleHistory.join(" | ").toStdString(), lines.join(" | ").toStdString());
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}, QDir::Files).isEmpty());
}

// Two calculators, each in a sandbox of process ids of its own (where both are process 1), enter
// lines while another process holds the console folder's lock, and close before it lets go.
// Neither's kept lines overwrite the other's, and the next start (which sees a process 1 of its own
// that lives) makes both.
TEST(ConsoleLock, CopiesInSandboxesOfTheirOwnKeepEveryLine) {
    const QStringList sandbox{"--pid", "--fork", "--map-root-user", "--kill-child"};
    if (QProcess::execute(QStringLiteral("unshare"), sandbox + QStringList{"true"}) != 0)
        GTEST_SKIP() << "this system gives no process id namespaces";
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    SimDefaults defaults;
    {
        auto store = std::make_shared<ConsoleStore>(folder);
        ScriptEvaluator evaluator;
        ConsoleWorkspace ws(defaults, evaluator, ConsolePlotImages::none(), store);
        ws.restoreOnce();
        ASSERT_TRUE(ws.consoleSubmit("a = 1"));
    }
    LockHolder holder(folder + "/lock");
    ASSERT_TRUE(holder.held);
    QProcess typists[2];
    QStringList all{"a = 1"};
    for (int t = 0; t < 2; ++t) {
        typists[t].start(QStringLiteral("unshare"),
                         sandbox + QStringList{TOVRIKA_CONSOLE_WRITER, folder,
                                               dir.filePath(QStringLiteral("prefs%1").arg(t)),
                                               QStringLiteral("12000")});
        ASSERT_TRUE(typists[t].waitForStarted());
    }
    for (int t = 0; t < 2; ++t) {
        QByteArray out;
        ASSERT_TRUE(waitForOutput(typists[t], "pid 1\n", out)) << "not process 1: " << out.constData();
        QStringList lines;
        for (int i = 0; i < 3; ++i)
            lines << QStringLiteral("s%1v%2 = %2").arg(t).arg(i);
        all << lines;
        typeLines(typists[t], lines, 3, out);
        // Closed: what it could not save stays on disk.
        typists[t].closeWriteChannel();
    }
    for (QProcess& typist : typists) {
        ASSERT_TRUE(typist.waitForFinished(120000));
        EXPECT_EQ(typist.exitCode(), 0) << typist.readAllStandardError().constData();
    }
    ASSERT_TRUE(holder.letGo());

    auto store = std::make_shared<ConsoleStore>(folder);
    ScriptEvaluator evaluator;
    ConsoleWorkspace next(defaults, evaluator, ConsolePlotImages::none(), store);
    next.restoreOnce();
    const QStringList sources = blockSources(next.document);
    for (const QString& line : all)
        EXPECT_EQ(sources.count(line), 1)
            << line.toStdString() << " in " << sources.join(" | ").toStdString();
    EXPECT_EQ(sources.size(), all.size());
    EXPECT_EQ(evaluator.vars.value("s1v2"), 2);
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}).isEmpty());
}

// One session cannot use the console's folder (a file stands in its place here; a folder of
// another account is refused the same way). It says so beside the document, and the lines entered
// then go into the folder at the next start that can use it, on top of what the folder held, once.
TEST(ConsoleFolder, LinesOfASessionThatCouldNotUseTheFolderGoIntoItAtTheNextStart) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    SimDefaults defaults;
    auto startConsole = [&](std::shared_ptr<ConsoleStore>& store, ScriptEvaluator& evaluator) {
        return ::startConsole(folder, defaults, store, evaluator);
    };
    {
        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        auto ws = startConsole(store, evaluator);
        ASSERT_TRUE(ws->consoleSubmit("a = 1"));
        EXPECT_EQ(ws->notice(), QString());
    }
    ASSERT_TRUE(QDir().rename(folder, folder + "-aside"));
    writeFile(folder, "not a folder");
    {
        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        auto ws = startConsole(store, evaluator);
        EXPECT_TRUE(ws->notice().contains(folder) && ws->notice().contains("cannot be used"))
            << ws->notice().toStdString();
        for (const char* line : {"b = 2", "c = 3", "d = 4"})
            ASSERT_TRUE(ws->consoleSubmit(line));
        EXPECT_FALSE(ws->document.toPlainText().contains("cannot be used"));
    }
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + "-aside", folder));
    QStringList lines{"a = 1", "b = 2", "c = 3", "d = 4"};
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start << " with the folder back");
        std::shared_ptr<ConsoleStore> store;
        ScriptEvaluator evaluator;
        auto ws = startConsole(store, evaluator);
        EXPECT_EQ(blockSources(ws->document).join(" | ").toStdString(), lines.join(" | ").toStdString());
        EXPECT_EQ(evaluator.vars.value("d"), 4);
        EXPECT_EQ(ws->session.consoleHistory, lines);
        EXPECT_EQ(ws->notice(), QString());
        // The store holds them now: nothing is handed over twice.
        lines << QStringLiteral("e%1 = %1").arg(start);
        ASSERT_TRUE(ws->consoleSubmit(lines.last()));
    }
}

namespace {

// Plots drawn as noise: an image that does not compress, some megabytes as PNG.
ConsolePlotImages noisePlots(int side) {
    ConsolePlotImages plots;
    plots.plotImage = [side](const CompiledFunction&, const QString&, const ConsoleLook&) {
        QImage image(side, side, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = 0xff000000u | (random() & 0xffffffu);
        }
        return image;
    };
    return plots;
}

} // namespace

// A session that cannot use the console's folder keeps what it enters in the preferences, whose
// file holds at most 32 MiB. Two plots too large for it are left out and named beside the
// document; the other lines are kept and go into the folder at the next start. Before, the
// preferences refused the whole of it and nothing was kept, while the notice said all was.
TEST(ConsoleFolder, WhatDoesNotFitInThePreferencesIsLeftOutAndNamedTheRestKept) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    platform::linux_backend::FileDefaults defaults(dir.filePath("prefs"), "com.kolbar.tovrika");
    writeFile(folder, "not a folder");
    const QStringList lines{"a = 1", "plot(x)", "b = 2", "plot(x^2)", "c = 3"};
    {
        auto store = std::make_shared<ConsoleStore>(folder);
        ScriptEvaluator evaluator;
        ConsoleWorkspace ws(defaults, evaluator, noisePlots(1800), store);
        ws.restoreOnce();
        for (const QString& line : lines)
            ASSERT_TRUE(ws.consoleSubmit(line));
        EXPECT_EQ(blockSources(ws.document), lines) << "the window shows every line meanwhile";
        const QString notice = ws.notice();
        EXPECT_TRUE(notice.contains("cannot be used")) << notice.toStdString();
        EXPECT_TRUE(notice.contains("not kept after this window closes: plot(x), plot(x^2)"))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains("a = 1") || notice.contains("c = 3")) << notice.toStdString();
    }
    const QFileInfo prefs(defaults.fileFor("com.kolbar.tovrika"));
    EXPECT_LE(prefs.size(), platform::PropertyList::maxBytes);
    ASSERT_TRUE(QFile::remove(folder));
    platform::linux_backend::FileDefaults next(dir.filePath("prefs"), "com.kolbar.tovrika");
    auto store = std::make_shared<ConsoleStore>(folder);
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(next, evaluator, ConsolePlotImages::none(), store);
    ws.restoreOnce();
    EXPECT_EQ(blockSources(ws.document), (QStringList{"a = 1", "b = 2", "c = 3"}));
    EXPECT_EQ(evaluator.vars.value("c"), 3);
    EXPECT_EQ(ws.notice(), QString());
}

// A line longer than the console runs (a paste or a script may bring megabytes) is refused with a
// message, from the input line, as a log entry and as a "!" line of the document: it is not run,
// typeset, kept in the history or saved. One character less is run.
TEST(ConsoleLine, ALineLongerThanTheConsoleRunsIsRefusedWithAMessage) {
    QTemporaryDir dir;
    SimDefaults defaults;
    std::shared_ptr<ConsoleStore> store;
    ScriptEvaluator evaluator;
    auto ws = startConsole(dir.filePath("console"), defaults, store, evaluator);
    // "1+1+…+1": a sum the interpreter would add up.
    auto sum = [](qsizetype chars) {
        QString line = QStringLiteral("1");
        line.reserve(chars);
        while (line.size() + 2 <= chars)
            line += QStringLiteral("+1");
        return line;
    };
    const QString terms = sum(formulablock::kMaxCommandChars - 4);
    const QString fits = (QStringLiteral("s = ") + terms).leftJustified(formulablock::kMaxCommandChars);
    ASSERT_EQ(fits.size(), formulablock::kMaxCommandChars);
    const QString tooLong = fits + QStringLiteral("+1");
    ASSERT_TRUE(ws->consoleSubmit(fits));
    EXPECT_EQ(evaluator.vars.value("s"), (terms.size() + 1) / 2);

    const qsizetype history = ws->session.consoleHistory.size();
    const QString before = ws->document.toPlainText();
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(ws->consoleSubmit(QStringLiteral("t = ") + tooLong.mid(4)));
    ws->submitConsoleEntry(QStringLiteral("u = ") + tooLong.mid(4));
    EXPECT_LT(took.elapsed(), 10000);
    const QString after = ws->document.toPlainText().mid(before.size());
    EXPECT_EQ(after.count(QStringLiteral("The line has %1 characters").arg(tooLong.size())), 2)
        << after.left(300).toStdString();
    EXPECT_LT(after.size(), 1000) << "the line itself is shown only by its start";
    EXPECT_FALSE(evaluator.vars.contains("t") || evaluator.vars.contains("u"));
    EXPECT_EQ(ws->session.consoleHistory.size(), history);
    EXPECT_TRUE(ws->session.consoleCommands.isEmpty());
    EXPECT_EQ(blockSources(ws->document), QStringList{fits});

    // Typed (or pasted) into the document as a "!" line, then Return.
    QTextCursor end(&ws->document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("!v = ") + tooLong.mid(4));
    const int at = textLength(ws->document);
    EXPECT_EQ(ws->shouldChangeText(at, 0, QStringLiteral("\n")), ConsoleWorkspace::Guard::TookOver);
    EXPECT_FALSE(evaluator.vars.contains("v"));
    EXPECT_EQ(blockSources(ws->document), QStringList{fits});
    EXPECT_TRUE(ws->document.toPlainText().endsWith(
        QStringLiteral("The line has %1 characters; the console runs lines of at most %2. It was not run\n")
            .arg(tooLong.size())
            .arg(formulablock::kMaxCommandChars)))
        << ws->document.toPlainText().right(200).toStdString();
}

// A calculator starts on the kept files of copies that ended (each entered one line after
// "a = 1", the later files the earlier lines): its console shows at once what the folder holds,
// a line entered meanwhile is shown and saved as usual, and then the other copies' lines come into
// the document, in the order they were entered, each once, as the folder then holds them.
TEST(ConsoleEndedCopies, TheirLinesComeIntoTheShownConsoleInTheOrderTheyWereEntered) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("console");
    SimDefaults defaults;
    std::shared_ptr<ConsoleStore> store;
    ConsoleState base;
    {
        ScriptEvaluator evaluator;
        auto ws = startConsole(folder, defaults, store, evaluator);
        ASSERT_TRUE(ws->consoleSubmit(QStringLiteral("a = 1")));
        base = store->saved(&ws->session);
        ws.reset();
        store.reset();
    }
    constexpr int kFiles = 300;
    // Entered on top of "a = 1" at times before this start's lines.
    const qint64 aTime = base.entered.first();
    QStringList order{"a = 1"};
    // Aligned as the console aligns the lines it enters.
    const auto entered = std::find_if(base.log.spans.begin(), base.log.spans.end(),
                                      [](const ConsoleSpan& s) { return s.blockSource.has_value(); });
    ASSERT_NE(entered, base.log.spans.end());
    for (int k = 0; k < kFiles; ++k) {
        ConsoleState now = base;
        const QString line = QStringLiteral("k%1 = %1").arg(k);
        ConsoleSpan span;
        span.start = now.log.text.size();
        span.length = line.size() + 1;
        span.blockUnit = 1000; // one id for every copy's line
        span.blockSource = line;
        span.align = entered->align;
        now.log.spans.append(span);
        now.log.text += line + u'\n';
        now.vars.insert(QStringLiteral("k%1").arg(k), k);
        now.history << line;
        now.entered.insert(1000, aTime - k);
        QFile f(folder + QStringLiteral("/kept-%1-1.json").arg(k + 1, 32, 16, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"base\":" + consolestore::encodeState(base) +
                ",\"now\":" + consolestore::encodeState(now) + "}");
        order.insert(1, line);
    }

    ScriptEvaluator evaluator;
    store = std::make_shared<ConsoleStore>(folder, ConsoleStore::Ended::readAside);
    ConsoleWorkspace ws(defaults, evaluator, ConsolePlotImages::none(), store);
    ws.restoreOnce();
    EXPECT_EQ(blockSources(ws.document), QStringList{"a = 1"}) << "the console waited for the kept files";
    ASSERT_TRUE(ws.consoleSubmit(QStringLiteral("typed = 2")));
    order << "typed = 2";

    QEventLoop loop;
    bool merged = false;
    const int owner = 0;
    store->onEndedMerged(&owner, [&] {
        merged = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(120000);
    loop.exec();
    store->release(&owner);
    ASSERT_TRUE(merged) << "the kept files were never made";
    EXPECT_EQ(blockSources(ws.document), order);
    EXPECT_EQ(capture(ws.document), store->stored().log);
    EXPECT_TRUE(ws.session.consoleEvaluator.vars.contains(QStringLiteral("k%1").arg(kFiles - 1)));
    EXPECT_EQ(ws.session.consoleHistory.mid(ws.session.consoleHistory.size() - 2),
              (QStringList{"k0 = 0", "typed = 2"}));
    // The document goes on from there: the next line is saved after the others.
    ASSERT_TRUE(ws.consoleSubmit(QStringLiteral("after = 3")));
    order << "after = 3";
    EXPECT_EQ(blockSources(ws.document), order);
    EXPECT_EQ(store->stored().log, capture(ws.document));
    EXPECT_TRUE(QDir(folder).entryList({"kept-*"}, QDir::Files).isEmpty());
    ConsoleStore next(folder);
    ASSERT_TRUE(next.load());
    EXPECT_EQ(next.stored().log, capture(ws.document));
}
