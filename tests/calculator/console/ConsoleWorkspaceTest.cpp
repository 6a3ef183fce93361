// The console document: formula blocks, re-evaluation, the saved state, the log and the edit
// guard, driven through the workspace and its text view.
#include "calculator/console/ConsoleWorkspace.h"
#include "calculator/console/CommandHelp.h"
#include "calculator/console/ConsoleTextView.h"
#include "platform/sim/SimDefaults.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tovrika {
void PrintTo(const ConsoleText& t, std::ostream* os) {
    QString text = t.text;
    text.replace(QChar::ObjectReplacementCharacter, u'#');
    *os << '"' << text.toStdString() << "\" spans:";
    for (const ConsoleSpan& s : t.spans)
        *os << " [" << s.start << "+" << s.length << " unit " << s.blockUnit.value_or(-1) << " log "
            << s.logIndex.value_or(-1) << " frame " << s.blockFrame << "]";
}
} // namespace tovrika

using namespace tovrika;
using namespace tovrika::consolerich;
using platform::sim::SimDefaults;
namespace fb = tovrika::formulablock;

namespace {

struct BlockInfo {
    qint64 id;
    QString source;
    Range range;
};

QList<BlockInfo> blocks(const QTextDocument& doc) {
    QList<BlockInfo> out;
    for (const Run& r : runs(doc, BlockUnit))
        out.append({r.value, formatAt(doc, r.range.start).stringProperty(BlockSource), r.range});
    return out;
}

QStringList sources(const QTextDocument& doc) {
    QStringList out;
    for (const BlockInfo& b : blocks(doc))
        out << b.source;
    return out;
}

QString plain(const QTextDocument& doc) {
    return capture(doc).text;
}

// A plot image for the tests: a small filled square, so plot lines exist.
void installTestPlots(ConsolePlotImages& plots) {
    plots.plotImage = [](const CompiledFunction&, const QString&, const ConsoleLook&) {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    };
}

} // namespace

class ConsoleWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTestPlots(plots);
        ws.beep = [this] { ++beeps; };
    }

    // Another window after a restart: same defaults, a new interpreter.
    std::unique_ptr<ConsoleWorkspace> restarted() {
        auto other = std::make_unique<ConsoleWorkspace>(defaults, otherEvaluator, plots);
        other->restoreOnce();
        return other;
    }

    SimDefaults defaults;
    ScriptEvaluator evaluator;
    ScriptEvaluator otherEvaluator;
    ConsolePlotImages plots;
    ConsoleWorkspace ws{defaults, evaluator, plots};
    int beeps = 0;
};

TEST_F(ConsoleWorkspaceTest, SubmittedLinesBecomeBlocksWithTheirAttributes) {
    ws.restoreOnce();
    const QString welcome = plain(ws.document);
    ASSERT_TRUE(welcome.endsWith(QStringLiteral("\n\n")));
    EXPECT_FALSE(ws.consoleSubmit(QStringLiteral("  \t ")));
    EXPECT_TRUE(ws.session.consoleHistory.isEmpty());
    for (const char* line : {"a=18", "b=23", "z=a+b", "z=a+b", "plot(sin(x))", "q + 1"})
        ASSERT_TRUE(ws.consoleSubmit(QString::fromLatin1(line)));
    // The same line twice in a row is recorded once.
    EXPECT_EQ(ws.session.consoleHistory, (QStringList{"a=18", "b=23", "z=a+b", "plot(sin(x))", "q + 1"}));
    EXPECT_EQ(ws.session.consoleHistoryIdx, 5);

    const auto list = blocks(ws.document);
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(sources(ws.document), (QStringList{"a=18", "b=23", "z=a+b", "z=a+b", "plot(sin(x))", "q + 1"}));
    EXPECT_TRUE(plain(ws.document).startsWith(welcome)); // the welcome text stays above
    for (qsizetype i = 0; i < list.size(); ++i) {
        const BlockInfo& b = list[i];
        if (i > 0) {
            EXPECT_GT(b.id, list[i - 1].id);
        }
        // The run ends one character before the block's final line feed, which is unmarked.
        EXPECT_EQ(characterAt(ws.document, b.range.end()), u'\n');
        EXPECT_FALSE(formatAt(ws.document, b.range.end()).hasProperty(BlockUnit));
        // The framed command image starts the block and is marked with its line feed.
        EXPECT_EQ(ws.document.characterAt(b.range.start), QChar::ObjectReplacementCharacter);
        EXPECT_TRUE(formatAt(ws.document, b.range.start).boolProperty(BlockFrame));
        EXPECT_TRUE(formatAt(ws.document, b.range.start + 1).boolProperty(BlockFrame));
    }
    // plot(sin(x)): frame, formula "y = sin(x)", plot line with the plot expression.
    const BlockInfo& plot = list[4];
    const ConsoleText plotText = capture(ws.document, plot.range.start, plot.range.length + 1);
    EXPECT_EQ(plotText.text, QStringLiteral("\uFFFC\n\uFFFC\n\uFFFC\n"));
    EXPECT_EQ(formatAt(ws.document, plot.range.start + 4).stringProperty(BlockPlot),
              QStringLiteral("sin(x)"));
    // q + 1 (q unknown): frame, the formula of q + 1, then the error text in red.
    const BlockInfo& error = list[5];
    const QString errorText = capture(ws.document, error.range.start, error.range.length).text;
    EXPECT_TRUE(errorText.mid(4).startsWith(QChar(0x26A0))) << errorText.toStdString();
    EXPECT_EQ(formatAt(ws.document, error.range.start + 4).foreground().color(), ws.look.red());
    // Saved at once: the state has the six blocks.
    EXPECT_EQ(restarted()->session.consoleLog.largestBlockId(), list.last().id);
}

TEST_F(ConsoleWorkspaceTest, BlocksGoBetweenBlocksAndAtTheEndNeverInsideOne) {
    ws.restoreOnce();
    ws.consoleSubmit(QStringLiteral("a=1"));
    ws.consoleSubmit(QStringLiteral("b=2"));
    auto list = blocks(ws.document);
    ws.caret = list[0].range.start + 1; // inside the first block
    EXPECT_EQ(ws.safeInsertLocation(), list[0].range.end() + 1);
    ws.insertFormulaBlock(QStringLiteral("c=3"));
    EXPECT_EQ(sources(ws.document), (QStringList{"a=1", "c=3", "b=2"}));
    ws.caret = textLength(ws.document);
    ws.insertFormulaBlock(QStringLiteral("d=4"), 1 << 20); // beyond the end: at the end
    EXPECT_EQ(sources(ws.document).last(), QStringLiteral("d=4"));
    // Caret in a line of text without a line feed: the block starts a paragraph of its own.
    QTextCursor c(&ws.document);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("note"));
    ws.caret = textLength(ws.document);
    ws.insertFormulaBlock(QStringLiteral("e=5"));
    EXPECT_TRUE(plain(ws.document).contains(QStringLiteral("note\n\uFFFC")));
}

TEST_F(ConsoleWorkspaceTest, AnEditReevaluatesLaterBlocksAndKeepsWhatNoBlockDefines) {
    ws.restoreOnce();
    for (const char* line : {"a = 2", "b = a^2", "c = b + 1", "d = w + 1", "w = 10"})
        ws.consoleSubmit(QString::fromLatin1(line));
    evaluator.run(QStringLiteral("k = 7"));
    EXPECT_EQ(evaluator.vars.value("c"), 5);
    const auto before = blocks(ws.document);
    ws.consoleEditBlockID = before[0].id;
    ws.prompt = QStringLiteral("✎");
    ws.insertFormulaBlock(QStringLiteral("a = 3"));
    EXPECT_EQ(ws.prompt, QStringLiteral("›"));
    const auto after = blocks(ws.document);
    EXPECT_EQ(sources(ws.document), (QStringList{"a = 3", "b = a^2", "c = b + 1", "d = w + 1", "w = 10"}));
    EXPECT_GT(after[0].id, before.last().id); // a new id, never reused
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(after[i].id, before[i].id);
    EXPECT_EQ(evaluator.vars.value("b"), 9);
    EXPECT_EQ(evaluator.vars.value("c"), 10);
    EXPECT_EQ(evaluator.vars.value("k"), 7);
    // w is defined below d: during the recompute d ran without it, so it shows an error.
    const QString dText = capture(ws.document, after[3].range.start, after[3].range.length).text;
    EXPECT_TRUE(dText.contains(QChar(0x26A0))) << dText.toStdString();
    // pi and e are never saved.
    const QVariantMap saved = defaults.object("calcConsoleVars").toMap();
    EXPECT_FALSE(saved.contains("pi"));
    EXPECT_FALSE(saved.contains("e"));
    EXPECT_EQ(saved.value("c").toDouble(), 10);
}

TEST_F(ConsoleWorkspaceTest, TextWithoutBlocksIsNotRecomputedNorSaved) {
    QTextCursor(&ws.document).insertText(QStringLiteral("just text"));
    ws.recomputeDocument();
    EXPECT_FALSE(defaults.object("calcConsoleDoc").isValid());
}

TEST_F(ConsoleWorkspaceTest, ARestartRestoresDocumentVariablesHistoryAndBlockIds) {
    ws.restoreOnce();
    for (const char* line : {"a = 2", "f(x) = x^2", "b = a * 2"})
        ws.consoleSubmit(QString::fromLatin1(line));
    const ConsoleText before = capture(ws.document);
    const auto ids = blocks(ws.document);

    auto next = restarted();
    EXPECT_EQ(capture(next->document), before);
    EXPECT_EQ(otherEvaluator.vars.value("b"), 4);
    EXPECT_EQ(otherEvaluator.functions.value("f"), QStringLiteral("x^2"));
    EXPECT_EQ(next->session.consoleHistory, (QStringList{"a = 2", "f(x) = x^2", "b = a * 2"}));
    ASSERT_EQ(blocks(next->document).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(blocks(next->document)[i].id, ids[i].id);
    // The restored blocks re-evaluate, and a new block gets an id above every restored one.
    next->consoleSubmit(QStringLiteral("c = b + 1"));
    EXPECT_EQ(otherEvaluator.vars.value("c"), 5);
    EXPECT_GT(blocks(next->document).last().id, ids.last().id);
}

TEST_F(ConsoleWorkspaceTest, ResetEverythingSurvivesRestartAndSkinChange) {
    ws.restoreOnce();
    ws.consoleSubmit(QStringLiteral("a = 5"));
    ws.submitConsoleEntry(QStringLiteral("b = 7"));
    ASSERT_EQ(ws.session.consoleCommands.size(), 1);
    ws.consoleClearProject();
    const QString cleared = QStringLiteral("— project cleared —\n");
    EXPECT_EQ(plain(ws.document), cleared);
    // The next skin change replays nothing.
    ws.recomputeDocument();
    ws.replayConsole();
    EXPECT_EQ(plain(ws.document), cleared);

    auto next = restarted();
    EXPECT_EQ(plain(next->document), cleared);
    EXPECT_TRUE(next->session.consoleHistory.isEmpty());
    EXPECT_TRUE(next->session.consoleCommands.isEmpty());
    EXPECT_FALSE(otherEvaluator.vars.contains("a"));
    EXPECT_FALSE(otherEvaluator.vars.contains("b"));
}

TEST_F(ConsoleWorkspaceTest, LogEntriesCarryTheirIndexApartFromBlockIds) {
    ws.restoreOnce();
    ws.consoleSubmit(QStringLiteral("q = 1")); // a formula block, id 1 or more
    for (const char* e : {"a = 2+3", "x = 5", "# idea", "plot(sin(x))"})
        ws.submitConsoleEntry(QString::fromLatin1(e));
    const auto entries = runs(ws.document, LogIndex);
    ASSERT_EQ(entries.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].value, i);
        EXPECT_FALSE(formatAt(ws.document, entries[i].range.start).hasProperty(BlockUnit));
    }
    // The echo of entry 0 links back to it.
    EXPECT_EQ(formatAt(ws.document, entries[0].range.start).anchorHref(), QStringLiteral("ostedit://0"));
    // The note renders as its text.
    EXPECT_EQ(capture(ws.document, entries[2].range.start, entries[2].range.length).text,
              QStringLiteral("idea"));
    // The plot entry's image links to the plot.
    const int last = entries[3].range.end() - 1;
    EXPECT_TRUE(formatAt(ws.document, last).anchorHref().startsWith(QStringLiteral("ostplot://plot?e=")));
    // A harvest never reads the formula block's id as a log index.
    ws.harvestConsoleDocument();
    EXPECT_EQ(ws.session.consoleCommands, (QStringList{"a = 2+3", "x = 5", "# idea", "plot(sin(x))"}));
    EXPECT_EQ(sources(ws.document), QStringList{"q = 1"});
}

TEST_F(ConsoleWorkspaceTest, DeletingAnEntryRemovesTheClickedOneNotTheFirstEqualOne) {
    ws.restoreOnce();
    for (const char* e : {"a = 1", "b = 2", "a = 1"})
        ws.submitConsoleEntry(QString::fromLatin1(e));
    // Mark the first "a = 1" so we can tell them apart: its paragraph is left-aligned, the
    // third's right-aligned.
    ws.session.consoleAligns = {"l", "l", "r"};
    ws.replayConsole();
    ws.deleteConsoleCommand(2);
    EXPECT_EQ(ws.session.consoleCommands, (QStringList{"a = 1", "b = 2"}));
    EXPECT_EQ(ws.session.consoleAligns, (QStringList{"l", "l"}));
    const auto entries = runs(ws.document, LogIndex);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].value, 0);
    EXPECT_EQ(entries[1].value, 1);
    // Out-of-range indexes are ignored.
    ws.deleteConsoleCommand(5);
    ws.deleteConsoleCommand(-1);
    EXPECT_EQ(ws.session.consoleCommands.size(), 2);
}

TEST_F(ConsoleWorkspaceTest, TheReplayMergesIntoTheDocument) {
    ws.restoreOnce();
    ws.submitConsoleEntry(QStringLiteral("a = 1"));
    ws.consoleSubmit(QStringLiteral("z = 40")); // a formula block after the entry
    QTextCursor c(&ws.document);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("my own words\n"));
    ws.submitConsoleEntry(QStringLiteral("b = a + 1"));
    // Edit entry 0: the replay renders it again in place; block and text stay where they were.
    ASSERT_TRUE(ws.startEditingConsoleCommand(0));
    EXPECT_EQ(ws.prompt, QStringLiteral("✎ 1"));
    ws.submitConsoleEntry(QStringLiteral("a = 10"));
    EXPECT_EQ(ws.prompt, QStringLiteral("›"));
    EXPECT_EQ(ws.session.consoleCommands, (QStringList{"a = 10", "b = a + 1"}));
    EXPECT_EQ(evaluator.vars.value("b"), 11);
    EXPECT_EQ(sources(ws.document), QStringList{"z = 40"});
    const QString text = plain(ws.document);
    EXPECT_TRUE(text.contains(QStringLiteral("my own words")));
    const auto entries = runs(ws.document, LogIndex);
    ASSERT_EQ(entries.size(), 2);
    const auto block = blocks(ws.document).first();
    EXPECT_LT(entries[0].range.start, block.range.start);
    EXPECT_GT(entries[1].range.start, text.indexOf(QStringLiteral("my own words")));
    // Inserting at position 1 puts the entry between the two, after the block.
    ws.consoleInsertIndex = 1;
    ws.submitConsoleEntry(QStringLiteral("# between"));
    EXPECT_EQ(ws.session.consoleCommands, (QStringList{"a = 10", "# between", "b = a + 1"}));
    const auto after = runs(ws.document, LogIndex);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(capture(ws.document, after[1].range.start, after[1].range.length).text,
              QStringLiteral("between"));
    EXPECT_LT(after[1].range.start, after[2].range.start);
    ASSERT_EQ(ws.session.consoleEntryStarts.size(), 3);
    EXPECT_EQ(ws.consoleLastCaret, int(ws.session.consoleEntryStarts[1]));
}

TEST_F(ConsoleWorkspaceTest, TheLogListIsSavedSoARestartAndHarvestKeepRestoredEntries) {
    ws.restoreOnce();
    for (const char* e : {"a = 1", "b = a * 3"})
        ws.submitConsoleEntry(QString::fromLatin1(e));
    auto next = restarted();
    EXPECT_EQ(next->session.consoleCommands, (QStringList{"a = 1", "b = a * 3"}));
    next->harvestConsoleDocument();
    EXPECT_EQ(next->session.consoleCommands, (QStringList{"a = 1", "b = a * 3"}));
    next->replayConsole();
    EXPECT_EQ(runs(next->document, LogIndex).size(), 2);
    EXPECT_EQ(otherEvaluator.vars.value("b"), 3);
}

TEST_F(ConsoleWorkspaceTest, EntriesOfAnImportedDocumentStayWhenTheNewLogIsReplayed) {
    ws.restoreOnce();
    ws.submitConsoleEntry(QStringLiteral("old = 1"));
    const ConsoleText imported = capture(ws.document);
    // An import empties the log list; the document keeps the other session's entry.
    ws.session.consoleCommands.clear();
    ws.session.consoleAligns.clear();
    ws.loadDocument(imported);
    ws.submitConsoleEntry(QStringLiteral("fresh = 2"));
    ws.replayConsole();
    const QString text = plain(ws.document);
    EXPECT_EQ(runs(ws.document, LogIndex).size(), 1);
    EXPECT_EQ(text.count(QChar::ObjectReplacementCharacter), 4)
        << text.toStdString(); // both echoes and formulas
    EXPECT_EQ(text.left(imported.text.size()), imported.text);
}

TEST_F(ConsoleWorkspaceTest, LatexOfAnEntryOrARedLine) {
    ws.restoreOnce();
    ws.submitConsoleEntry(QStringLiteral("latex(x^2/2)"));
    ws.submitConsoleEntry(QStringLiteral("2+"));
    const auto tex = ws.showLatex(0);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->contains(QStringLiteral("frac"))) << tex->toStdString();
    EXPECT_FALSE(ws.showLatex(1));
    EXPECT_TRUE(plain(ws.document).endsWith(QStringLiteral("⚠︎ cannot be converted to LaTeX\n")));
    EXPECT_FALSE(ws.showLatex(7));
}

// A log entry too wide for its frame is its text: the error's characters are underlined in red,
// and a restyle takes the mark to the new look's red.
TEST_F(ConsoleWorkspaceTest, AWideLogEntryUnderlinesItsErrorInTheLooksRed) {
    ws.restoreOnce();
    const QString entry = QStringLiteral("1+").repeated(400) + QStringLiteral("2+*3");
    ws.submitConsoleEntry(entry);
    auto underlined = [&](const QColor& colour) {
        QString out;
        for (QTextBlock b = ws.document.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.underlineStyle() == QTextCharFormat::SingleUnderline && f.underlineColor() == colour)
                    out += it.fragment().text();
            }
        return out;
    };
    ASSERT_TRUE(plain(ws.document).contains(entry));
    EXPECT_EQ(underlined(ConsoleLook{true}.red()), QStringLiteral("*"));
    // The mark is part of the entry's link like the rest of its text.
    const int star = plain(ws.document).indexOf(entry) + entry.indexOf(u'*');
    EXPECT_EQ(formatAt(ws.document, star).anchorHref(), QStringLiteral("ostedit://0"));
    ws.look.light = false;
    ASSERT_TRUE(ws.restyle());
    EXPECT_EQ(underlined(ConsoleLook{false}.red()), QStringLiteral("*"));
    EXPECT_EQ(underlined(ConsoleLook{true}.red()), QString());
}

namespace {
// The formulas a block typesets, as their trees' text, joined by "|".
std::string blockFormulas(const fb::Block& block) {
    QStringList formulas;
    for (const fb::Line& line : block.lines)
        if (line.drawingKey.startsWith(QStringLiteral("formula")))
            formulas << line.drawingKey.section(QChar(0x1f), 2);
    return formulas.join(u'|').toStdString();
}
} // namespace

TEST(FormulaBlockText, TheBlockTypesetsTheTreeTheInterpreterEvaluated) {
    // "x2(3)" multiplies the variable x2 by 3; a formula read of the text calls a function x2.
    ScriptEvaluator ev;
    ev.run(QStringLiteral("x2 = 4"));
    const fb::Block block = fb::makeBlock(QStringLiteral("x2(3)"), 1, Qt::AlignLeft, ev, ConsoleLook{true});
    EXPECT_EQ(blockFormulas(block), "bin(=,bin(*,id(x2),num(3)),num(12))");
}

TEST(FormulaBlockText, FormulasValuesAndExponents) {
    struct Case {
        const char* command;
        const char* formulas;
    };
    const Case cases[] = {
        {"2+3", "bin(=,bin(+,num(2),num(3)),num(5))"},
        // A lone number or name has no formula of its own: its value is typeset.
        {"pi", "num(3.141592654)"},
        {"42", "num(42)"},
        {"vars", ""},
        {"plot(sin(x))", "bin(=,id(y),call(sin;id(x)))"},
        {"plot()", ""},
        {"latex(x^2/2)", "bin(/,bin(^,id(x),num(2)),num(2))"},
        // A failed line shows what was typed, with no value.
        {"  z=a+b ", "bin(=,id(z),bin(+,id(a),id(b)))"},
        // A command that ends in its value shows it once; others get it appended.
        {"z = 41", "bin(=,id(z),num(41))"},
        {"-3", "neg(num(3))"},
        {"z = 6/4", "bin(=,bin(=,id(z),bin(/,num(6),num(4))),num(1.5))"},
        {"2-5", "bin(=,bin(-,num(2),num(5)),neg(num(3)))"},
        // An infinity is no number to append.
        {"1/0", "bin(/,num(1),num(0))"},
        // A printed value in exponent form is typeset as a power of ten, not as the letter e.
        {"x=10^21", "bin(=,bin(=,id(x),bin(^,num(10),num(21))),bin(^,num(10),num(21)))"},
        {"6.02*10^23",
         "bin(=,bin(*,num(6.02),bin(^,num(10),num(23))),bin(*,num(6.02),bin(^,num(10),num(23))))"},
    };
    for (const Case& c : cases) {
        ScriptEvaluator ev;
        const fb::Block block =
            fb::makeBlock(QString::fromUtf8(c.command), 1, Qt::AlignLeft, ev, ConsoleLook{true});
        EXPECT_EQ(blockFormulas(block), c.formulas) << c.command;
    }
    EXPECT_EQ(fb::valueTree(QStringLiteral("1e+21"))->debugText(), QStringLiteral("bin(^,num(10),num(21))"));
    EXPECT_EQ(fb::valueTree(QStringLiteral("6.02e+23"))->debugText(),
              QStringLiteral("bin(*,num(6.02),bin(^,num(10),num(23)))"));
    EXPECT_EQ(fb::valueTree(QStringLiteral("-2.5e-07"))->debugText(),
              QStringLiteral("neg(bin(*,num(2.5),bin(^,num(10),neg(num(7)))))"));
    EXPECT_EQ(fb::valueTree(QStringLiteral("41"))->debugText(), QStringLiteral("num(41)"));
}

namespace {
// Whether the block shows the interpreter's answer: an error as its text; a value at the end of a
// typeset formula (or typeset alone); any other answer as its text on a line, or typeset whole.
// The block's texts and formulas go into `shown` for the failure message.
bool showsAnswer(const fb::Block& block, const ScriptResult& answer, std::string& shown) {
    const QString text = resultText(answer);
    QStringList lines;
    bool textShown = false, valueShown = false, answerTypeset = false;
    const auto value = answer.failed() ? std::nullopt : shownValue(answer);
    const QString valueText = value ? fb::valueTree(*value)->debugText() : QString();
    const auto typesetAnswer = LatexWriter::parse(text);
    for (const fb::Line& line : block.lines) {
        if (line.formula) {
            const QString formula = line.formula->debugText();
            lines << formula;
            if (value && (formula == valueText || formula.endsWith(u',' + valueText + u')')))
                valueShown = true;
            if (!answer.failed() && (LatexWriter::tex(*line.formula).s == text ||
                                     (typesetAnswer && formula == typesetAnswer->debugText())))
                answerTypeset = true;
        } else if (line.image.isNull()) {
            lines << line.text;
            if (line.text.contains(text)) textShown = true;
        }
    }
    shown = lines.join(QStringLiteral(" | ")).toStdString();
    if (answer.failed()) return textShown;
    return textShown || valueShown || answerTypeset;
}
} // namespace

TEST(FormulaBlockText, EveryCommandsExampleShowsItsAnswer) {
    for (const CommandHelpRow& row : consoleCommandHelp()) {
        // The examples in an interpreter that knows x and y, as the console's own would after a
        // few lines; a twin tells what the interpreter answers.
        ScriptEvaluator ev;
        ev.run(QStringLiteral("x = 0.5"));
        ev.run(QStringLiteral("y = 0.25"));
        ScriptEvaluator twin = ev;
        const ScriptResult answer = twin.interpret(row.example);
        if (resultText(answer).isEmpty()) continue; // a plot: its answer is the picture
        const fb::Block block = fb::makeBlock(row.example, 1, Qt::AlignLeft, ev, ConsoleLook{true});
        std::string shown;
        EXPECT_TRUE(showsAnswer(block, answer, shown))
            << row.example.toStdString() << " answers " << resultText(answer).toStdString() << " but shows "
            << shown;
    }
}

TEST_F(ConsoleWorkspaceTest, AnAnswerWithoutAValueIsShownUnderItsFormula) {
    ws.restoreOnce();
    struct Case {
        const char* command;
        const char* answer; // part of the text the document must show
    };
    const Case cases[] = {
        {"inv([1,2;3,4])", "[-2, 1; 1.5, -0.5]"},
        // Coefficients from the constant term up: 6 - 5x + x^2 = (x - 3)(x - 2).
        {"roots([6,-5,1])", "[3, 2]"},
        {"eig([2,1;1,2])", "[3, 1]"},
        {"linspace(0,1,5)", "[0, 0.25, 0.5, 0.75, 1]"},
        {"cross(1,0,0, 0,1,0)", "[0; 0; 1]"},
        {"(3+4i)*(1-2i)", "11 - 2i"},
        {"1/0", "\u221E"},
    };
    for (const Case& c : cases) {
        const QString answer = QString::fromUtf8(c.answer);
        // As a formula block, and as an entry of the log.
        ws.document.clear();
        ASSERT_TRUE(ws.consoleSubmit(QString::fromUtf8(c.command)));
        EXPECT_TRUE(plain(ws.document).contains(answer))
            << c.command << " as a block shows " << plain(ws.document).toStdString();
        ws.document.clear();
        ws.session.consoleCommands.clear();
        ws.submitConsoleEntry(QString::fromUtf8(c.command));
        EXPECT_TRUE(plain(ws.document).contains(answer))
            << c.command << " as a log entry shows " << plain(ws.document).toStdString();
    }
}

TEST_F(ConsoleWorkspaceTest, AHugeValueIsTypesetWithItsExponent) {
    ws.restoreOnce();
    ws.consoleSubmit(QStringLiteral("x = 10^21"));
    EXPECT_EQ(evaluator.run(QStringLiteral("x")), QStringLiteral("1e+21"));
    // The block has frame and formula and no result line: the value typesets.
    const auto b = blocks(ws.document).first();
    EXPECT_EQ(capture(ws.document, b.range.start, b.range.length + 1).text,
              QStringLiteral("\uFFFC\n\uFFFC\n"));
}

// ---------------------------------------------------------------- the text view and its guard

class ConsoleViewTest : public ConsoleWorkspaceTest {
protected:
    void SetUp() override {
        ConsoleWorkspaceTest::SetUp();
        ws.restoreOnce();
        ws.consoleSubmit(QStringLiteral("a = 2+3"));
        view = std::make_unique<ConsoleTextView>(ws);
        view->resize(600, 500);
        view->show();
        block = blocks(ws.document).first().range;
    }
    void put(int position, int anchor = -1) {
        QTextCursor c(&ws.document);
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) c.setPosition(position, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
    }
    void dropText(QMimeData& data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view->viewport(), &drop);
    }
    Range currentBlock() { return blocks(ws.document).first().range; }

    std::unique_ptr<ConsoleTextView> view;
    Range block;
};

TEST_F(ConsoleViewTest, GuardTableForTypingPastingDroppingUndoAndFormats) {
    const ConsoleText original = capture(ws.document, block.start, block.length + 1);
    struct Case {
        const char* name;
        std::function<void()> act;
        bool blockChanges; // false: the block must be exactly as before
    };
    const int inside = block.start + 1;
    const Case cases[] = {
        {"type inside",
         [&] {
             put(inside);
             QTest::keyClick(view.get(), Qt::Key_X);
         },
         false},
        {"backspace at inside",
         [&] {
             put(inside);
             QTest::keyClick(view.get(), Qt::Key_Backspace);
         },
         false},
        {"delete at start",
         [&] {
             put(block.start);
             QTest::keyClick(view.get(), Qt::Key_Delete);
         },
         false},
        {"type over selection",
         [&] {
             put(block.start + 2, block.start - 2);
             QTest::keyClick(view.get(), Qt::Key_Y);
         },
         false},
        {"return inside",
         [&] {
             put(inside);
             QTest::keyClick(view.get(), Qt::Key_Return);
         },
         false},
        {"paste over selection",
         [&] {
             put(block.end(), block.start - 2);
             QMimeData data;
             data.setText(QStringLiteral("pasted"));
             view->insertFromMimeData(&data);
         },
         false},
        {"paste inside",
         [&] {
             put(inside);
             QMimeData data;
             data.setText(QStringLiteral("pasted"));
             view->insertFromMimeData(&data);
         },
         false},
        {"font change over block",
         [&] {
             put(block.end(), block.start - 2);
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             EXPECT_FALSE(view->mergeFormatGuarded(bold));
         },
         false},
        {"drop inside",
         [&] {
             put(0);
             QTextCursor at(&ws.document);
             at.setPosition(inside);
             QMimeData data;
             data.setText(QStringLiteral("dropped"));
             dropText(data, view->cursorRect(at).center());
         },
         false},
        {"cut over block",
         [&] {
             put(block.end(), block.start);
             QTest::keySequence(view.get(), QKeySequence::Cut);
         },
         false},
    };
    for (const Case& c : cases) {
        const int beepsBefore = beeps;
        c.act();
        EXPECT_EQ(capture(ws.document, currentBlock().start, currentBlock().length + 1), original) << c.name;
        EXPECT_GT(beeps, beepsBefore) << c.name;
    }
    // Typing plain text before the block and undoing it leaves the block alone.
    put(block.start - 1);
    QTest::keyClicks(view.get(), QStringLiteral("hey"));
    EXPECT_TRUE(plain(ws.document).contains(QStringLiteral("hey")));
    view->undo();
    EXPECT_FALSE(plain(ws.document).contains(QStringLiteral("hey")));
    EXPECT_EQ(capture(ws.document, currentBlock().start, currentBlock().length + 1), original);
    // A drop into free text is allowed and brings no block marks.
    {
        QTextCursor at(&ws.document);
        at.setPosition(3);
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        dropText(data, view->cursorRect(at).center());
        EXPECT_TRUE(plain(ws.document).contains(QStringLiteral("dropped")));
    }
    // A font change over free text only is allowed.
    put(2, 0);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    EXPECT_TRUE(view->mergeFormatGuarded(italic));
    EXPECT_TRUE(formatAt(ws.document, 0).fontItalic());
}

TEST_F(ConsoleViewTest, TypingRightAfterABlockStaysOutOfItAndBackspaceOrphansNothing) {
    const int end = block.end(); // before the block's final line feed
    put(end);
    QTest::keyClick(view.get(), Qt::Key_Q);
    EXPECT_EQ(ws.document.characterAt(end), u'q');
    EXPECT_FALSE(formatAt(ws.document, end).hasProperty(BlockUnit));
    EXPECT_EQ(currentBlock(), block);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    // The block's last character keeps its id: the recompute shows the block once.
    EXPECT_EQ(currentBlock(), block);
    const QString before = plain(ws.document);
    ws.recomputeDocument();
    EXPECT_EQ(plain(ws.document), before);
}

TEST_F(ConsoleViewTest, DeletingTheLineFeedAfterABlockKeepsTheBlockWhole) {
    // Text after the block, then delete the block's line feed from the start of that text.
    QTextCursor c(&ws.document);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("tail"));
    const int tail = plain(ws.document).indexOf(QStringLiteral("tail"));
    put(tail);
    ASSERT_EQ(tail - 1, block.end()); // the block's own line feed is right before the text
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(ws.document.characterAt(block.end()), u't');
    EXPECT_FALSE(formatAt(ws.document, block.end()).hasProperty(BlockUnit));
    EXPECT_EQ(currentBlock(), block);
    const QString before = plain(ws.document);
    ws.recomputeDocument();
    EXPECT_EQ(plain(ws.document), before) << before.toStdString();
    // The hover delete takes the block and never the text's first character.
    ASSERT_TRUE(ws.deleteBlock(blocks(ws.document).first().id));
    EXPECT_TRUE(plain(ws.document).endsWith(QStringLiteral("tail"))) << plain(ws.document).toStdString();
}

TEST_F(ConsoleViewTest, AnExclamationLineBecomesABlockInItsPlace) {
    QTextCursor c(&ws.document);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("! x = 2"));
    put(textLength(ws.document));
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(sources(ws.document), (QStringList{"a = 2+3", "x = 2"}));
    EXPECT_FALSE(plain(ws.document).contains(u'!'));
    EXPECT_EQ(evaluator.vars.value("x"), 2);
    // "!" alone gets an ordinary line feed.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("!  "));
    put(textLength(ws.document));
    const int length = textLength(ws.document);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(textLength(ws.document), length + 1);
    EXPECT_EQ(blocks(ws.document).size(), 2);
}

TEST_F(ConsoleViewTest, ClicksReachLogLinksAndBlocksLoadTheirCommand) {
    ws.submitConsoleEntry(QStringLiteral("b = 7"));
    QList<QString> links;
    QList<int> edits;
    view->activateLink = [&](const QString& href, int) { links << href; };
    view->editBlockAt = [&](int index) { edits << index; };
    QCoreApplication::processEvents();
    const auto entry = runs(ws.document, LogIndex).first().range;
    QTextCursor at(&ws.document);
    at.setPosition(entry.start);
    QRect r = view->cursorRect(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center() + QPoint(6, 0));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first(), QStringLiteral("ostedit://0"));
    at.setPosition(block.start);
    r = view->cursorRect(at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center() + QPoint(6, 0));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(blockUnitAt(ws.document, edits.first()), blocks(ws.document).first().id);
    EXPECT_EQ(ws.editBlock(edits.first()), QStringLiteral("a = 2+3"));
    EXPECT_EQ(ws.prompt, QStringLiteral("✎"));
}

TEST_F(ConsoleViewTest, HoverDeleteOnALogEntryNeverDeletesABlockWithTheSameNumber) {
    // Entries 0..n so that one has the block's id as its index.
    const qint64 id = blocks(ws.document).first().id;
    for (qint64 i = 0; i <= id; ++i)
        ws.submitConsoleEntry(QStringLiteral("v%1 = %1").arg(i));
    const auto entry = firstRun(ws.document, LogIndex, id);
    ASSERT_TRUE(entry);
    view->showDeleteButton(entry->start);
    ASSERT_TRUE(view->deleteTarget());
    EXPECT_EQ(*view->deleteTarget(), (ConsoleTextView::DeleteTarget{true, id}));
    QList<ConsoleTextView::DeleteTarget> requested;
    view->deleteRequested = [&](const ConsoleTextView::DeleteTarget& t) {
        requested << t;
        if (t.logEntry)
            ws.deleteConsoleCommand(t.id);
        else
            ws.deleteBlock(t.id);
    };
    view->deleteButton()->click();
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(blocks(ws.document).size(), 1); // the formula block is still there
    EXPECT_EQ(ws.session.consoleCommands.size(), int(id));
    EXPECT_FALSE(ws.session.consoleCommands.contains(QStringLiteral("v%1 = %1").arg(id)));
    // Over the formula block the button targets the block.
    view->showDeleteButton(blocks(ws.document).first().range.start);
    EXPECT_EQ(*view->deleteTarget(), (ConsoleTextView::DeleteTarget{false, id}));
    // Over free text it hides.
    view->showDeleteButton(0);
    EXPECT_FALSE(view->deleteButton()->isVisible());
}

TEST_F(ConsoleWorkspaceTest, ADarkLookDrawsTheLogEntryImagesInLightInk) {
    // A dark paper sets the look: the command frame and formula of an entry must stay readable.
    ws.look.light = false;
    ws.submitConsoleEntry(QStringLiteral("c = 2*3 - 1"));
    int images = 0;
    // The PNGs a save writes.
    for (const ConsoleImage& image : capture(ws.document).images) {
        ++images;
        const QImage im = imageFromPng(image.png).convertToFormat(QImage::Format_ARGB32);
        int bright = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QColor c = im.pixelColor(x, y);
                if (c.alpha() > 150 && c.lightness() > 200) ++bright;
            }
        EXPECT_GT(bright, 20) << "image at " << image.position;
    }
    EXPECT_EQ(images, 2); // the framed command and its formula
}

// Ink pixels of an image: bright ones (a dark look's ink) and dark ones (a light look's).
static std::pair<int, int> brightAndDarkInk(const QImage& image) {
    const QImage im = image.convertToFormat(QImage::Format_ARGB32);
    int bright = 0, dark = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QColor c = im.pixelColor(x, y);
            if (c.alpha() < 150) continue;
            if (c.lightness() > 200) ++bright;
            if (c.lightness() < 60) ++dark;
        }
    return {bright, dark};
}

// A skin change of the other appearance runs nothing and draws only the images a view shows; the
// rest are drawn when shown or saved, all in the new look.
TEST_F(ConsoleWorkspaceTest, ARestyleDrawsOnlyWhatTheViewShowsInTheNewLook) {
    ws.restoreOnce();
    for (int i = 0; i < 60; ++i)
        ws.insertFormulaBlock(QStringLiteral("v%1 = %1 * 3 + 1").arg(i));
    const QStringList before = sources(ws.document);
    QTextEdit view;
    view.setDocument(&ws.document);
    view.resize(420, 300);
    view.show();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&frame);
    ASSERT_TRUE(ws.document.light());

    const int revision = ws.document.revision();
    fb::forgetDrawnImages(); // so nothing comes from the drawings of earlier recomputes
    ws.look.light = false;
    ASSERT_TRUE(ws.restyle());
    EXPECT_FALSE(ws.document.light());
    EXPECT_EQ(ws.document.drawnCount(), 0) << "nothing is drawn before it is shown";
    EXPECT_EQ(ws.document.revision(), revision) << "the blocks stay as they are";
    EXPECT_EQ(sources(ws.document), before);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->render(&frame);
    const int shown = ws.document.drawnCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 40) << "of 120 images only those in view are drawn";
    // What the view shows is drawn in the dark look: light ink.
    const QTextCursor last =
        view.cursorForPosition(QPoint(view.viewport()->width() / 2, view.viewport()->height() - 20));
    int checked = 0;
    for (QTextBlock b = ws.document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || !f.hasProperty(BlockUnit)) continue;
            const QImage image =
                ws.document.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                    .value<QImage>();
            if (std::abs(it.fragment().position() - last.position()) > 200) continue;
            const auto [bright, dark] = brightAndDarkInk(image);
            EXPECT_GT(bright, 20);
            EXPECT_EQ(dark, 0);
            ++checked;
        }
    EXPECT_GT(checked, 0);
    // A save writes every image, shown or not, in the dark look.
    const ConsoleText saved = capture(ws.document);
    ASSERT_GE(saved.images.size(), 120);
    for (const ConsoleImage& image : saved.images) {
        const auto [bright, dark] = brightAndDarkInk(imageFromPng(image.png));
        if (bright + dark == 0) continue; // the welcome text has no ink images
        EXPECT_GT(bright, 0) << "image at " << image.position;
        EXPECT_EQ(dark, 0) << "image at " << image.position;
    }
    // Back to light: the light drawings again.
    ws.look.light = true;
    ASSERT_TRUE(ws.restyle());
    for (const ConsoleImage& image : capture(ws.document).images) {
        const auto [bright, dark] = brightAndDarkInk(imageFromPng(image.png));
        EXPECT_EQ(bright, 0) << "image at " << image.position;
    }
}

// The texts of blocks take the look's colours; text the user typed is left alone; a block with
// an image that cannot be drawn again leaves the restyle to a recompute.
TEST_F(ConsoleWorkspaceTest, ARestyleRecoloursBlockTextsAndRefusesImagesItCannotDrawAgain) {
    ws.restoreOnce();
    ws.insertFormulaBlock(QStringLiteral("1 +* 2")); // an error line in red
    QTextCursor typed(&ws.document);
    typed.movePosition(QTextCursor::End);
    QTextCharFormat mine;
    mine.setForeground(ConsoleLook{true}.red());
    typed.insertText(QStringLiteral("my own red note"), mine);
    auto colourOf = [&](const QString& text) {
        const int at = plain(ws.document).indexOf(text);
        return at < 0 ? QColor() : formatAt(ws.document, at).foreground().color();
    };
    // The block's error line.
    QString error;
    for (QTextBlock b = ws.document.begin(); b.isValid() && error.isEmpty(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.hasProperty(BlockUnit) && !f.isImageFormat() && it.fragment().text().trimmed().size() > 3)
                error = it.fragment().text();
        }
    ASSERT_FALSE(error.isEmpty());
    ASSERT_EQ(colourOf(error), ConsoleLook{true}.red()) << error.toStdString();

    ws.look.light = false;
    ASSERT_TRUE(ws.restyle());
    EXPECT_EQ(colourOf(error), ConsoleLook{false}.red());
    EXPECT_EQ(colourOf("my own red note"), ConsoleLook{true}.red());

    // A special plot's picture is drawn only by running its command.
    plots.specialPlotImage = [](const QString& command, ScriptEvaluator&, const ConsoleLook&) {
        consoleplots::SpecialPlot plot;
        if (command.startsWith("special")) {
            plot.image = QImage(30, 20, QImage::Format_ARGB32_Premultiplied);
            plot.image->fill(Qt::green);
        }
        return plot;
    };
    ws.insertFormulaBlock(QStringLiteral("special"));
    ws.look.light = true;
    EXPECT_FALSE(ws.restyle());
    EXPECT_FALSE(ws.document.light()) << "nothing changed";
    EXPECT_EQ(colourOf(error), ConsoleLook{false}.red());
}
