// The console mode in a calculator window: the panel's controls, submitting from the input line,
// the history keys, a mode switch and a skin change.
#include "calculator/console/ConsolePanel.h"
#include "calculator/console/ConsoleFormatting.h"
#include "calculator/console/ConsoleModes.h"
#include "calculator/console/ConsoleModules.h"
#include "calculator/console/LockHolder.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/RecordingCalculatorServices.h"
#include "platform/Defaults.h"
#include "platform/Services.h"
#include "ui/CodeInput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::consolerich;
using Controller = CalculatorWindowController;

namespace {

class ConsolePanelTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        calculatorWindows().standalone = false;
        dialogs().beep = [this] { ++beeps; };
        registerConsoleModes(modes, *world.defaults);
        window = openWindow();
        show(CalcMode::console);
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }
    void show(CalcMode mode) { window->showMode(mode); }
    ConsoleController& console() { return ConsoleController::of(*window); }
    ConsoleTextView* view() { return console().consoleOutput; }
    template <typename T = QAbstractButton> T* button(const char* name) {
        return window->body()->findChild<T*>(QString::fromLatin1(name));
    }
    // The image characters of a block, in text order.
    QList<int> imagesOf(const Range& block) {
        QList<int> out;
        for (int i = block.start; i < block.end(); ++i)
            if (characterAt(console().workspace.document, i) == QChar::ObjectReplacementCharacter) out << i;
        return out;
    }
    // Selects [start, end) of the document in the view.
    void select(int start, int end) {
        QTextCursor c(&console().workspace.document);
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        view()->setTextCursor(c);
    }
    // Appends plain text at the end of the document, as typed; answers where it starts.
    int appendPlain(const QString& text) {
        QTextCursor c(&console().workspace.document);
        c.movePosition(QTextCursor::End);
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
        const int start = c.position();
        c.insertText(text, QTextCharFormat());
        return start;
    }
    QLineEdit* input() { return window->body()->findChild<QLineEdit*>(QStringLiteral("consoleInput")); }
    void submit(const QString& line) {
        input()->setText(line);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    int blockCount() { return int(runs(console().workspace.document, BlockUnit).size()); }
    Controller* window = nullptr;
    int beeps = 0;
};

// The consoles as the program registers them: their saved state in a store folder.
class ConsolePanelStoreTest : public ConsolePanelTest {
protected:
    void SetUp() override {
        ConsolePanelTest::SetUp();
        window->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registerConsoleModes(modes, *world.defaults, storeDir.path());
        window = openWindow();
        show(CalcMode::console);
    }
    QStringList sources() {
        QStringList out;
        for (const consolerich::Run& r : runs(console().workspace.document, BlockUnit))
            out << formatAt(console().workspace.document, r.range.start).stringProperty(BlockSource);
        return out;
    }
    QTemporaryDir storeDir;
};

} // namespace

TEST_F(ConsolePanelTest, ThePanelHasItsControlsAndTheWelcomeText) {
    ASSERT_NE(input(), nullptr);
    EXPECT_EQ(input()->placeholderText(), QStringLiteral("a = 2+3 · sin(pi/4) · plot(sin(x))"));
    auto* palette = window->body()->findChild<QPushButton*>(QStringLiteral("consoleCommandButton"));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->text(), QStringLiteral("Commands (140)"));
    for (const char* name : {"consoleOutput", "consolePromptLabel", "consoleTip", "consoleClearContext",
                             "consoleClearProject", "consoleVariablesButton", "consoleExport"})
        EXPECT_NE(window->body()->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(
        capture(console().workspace.document).text.startsWith(QStringLiteral("MATLAB-like console.")));
}

TEST_F(ConsolePanelTest, ReturnSubmitsTheHistoryKeysWalkItAndAModeSwitchKeepsEverything) {
    submit(QStringLiteral("a = 2+3"));
    submit(QStringLiteral("b = a^2"));
    EXPECT_EQ(blockCount(), 2);
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 25); // the window's own interpreter
    // A blank line does nothing and stays.
    input()->setText(QStringLiteral("   "));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(input()->text(), QStringLiteral("   "));
    input()->clear();
    QTest::keyClick(input(), Qt::Key_Up);
    EXPECT_EQ(input()->text(), QStringLiteral("b = a^2"));
    QTest::keyClick(input(), Qt::Key_Up);
    EXPECT_EQ(input()->text(), QStringLiteral("a = 2+3"));

    const ConsoleText before = capture(console().workspace.document);
    show(CalcMode::simple);
    show(CalcMode::console);
    EXPECT_EQ(capture(console().workspace.document), before);
    EXPECT_EQ(console().workspace.session.consoleHistoryIdx, 2);
    // A skin change re-makes the blocks in place.
    window->applyCalculatorSkin(true);
    EXPECT_EQ(capture(console().workspace.document).text, before.text);
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 25);
}

TEST_F(ConsolePanelTest, ClickingABlockEditsItAndSubmittingReplacesIt) {
    submit(QStringLiteral("a = 1"));
    submit(QStringLiteral("b = a + 1"));
    const Range first = runs(console().workspace.document, BlockUnit).first().range;
    console().editBlock(first.start);
    EXPECT_EQ(input()->text(), QStringLiteral("a = 1"));
    auto* prompt = window->body()->findChild<QLabel*>(QStringLiteral("consolePromptLabel"));
    EXPECT_EQ(prompt->text(), QStringLiteral("✎"));
    input()->setText(QStringLiteral("a = 5"));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(prompt->text(), QStringLiteral("›"));
    EXPECT_EQ(blockCount(), 2);
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 6);
}

TEST_F(ConsolePanelTest, CompletionOffersNamesAndTabTakesTheFirstBrowsedOne) {
    submit(QStringLiteral("alpha = 3"));
    QTest::keyClicks(input(), QStringLiteral("2*alp"));
    ASSERT_TRUE(console().completion.isShown());
    EXPECT_EQ(console().completion.items.first().name, QStringLiteral("alpha"));
    ASSERT_TRUE(console().suggestList);
    EXPECT_TRUE(console().suggestList->isVisible());
    QTest::keyClick(input(), Qt::Key_Down);
    QTest::keyClick(input(), Qt::Key_Tab);
    EXPECT_EQ(input()->text(), QStringLiteral("2*alpha"));
    EXPECT_FALSE(console().completion.isShown());
    // Escape closes the pop-up and keeps the text; Return then submits it.
    QTest::keyClicks(input(), QStringLiteral("+alp"));
    ASSERT_TRUE(console().completion.isShown());
    QTest::keyClick(input(), Qt::Key_Escape);
    EXPECT_FALSE(console().completion.isShown());
    EXPECT_EQ(input()->text(), QStringLiteral("2*alpha+alp"));
    input()->setText(QStringLiteral("2*alpha"));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(partsOf(window).evaluator.vars.value("ans"), 6);
}

TEST_F(ConsolePanelTest, TheResetButtonClearsEverythingForTheNextWindowToo) {
    submit(QStringLiteral("a = 4"));
    auto* reset = window->body()->findChild<QAbstractButton*>(QStringLiteral("consoleClearProject"));
    ASSERT_NE(reset, nullptr);
    reset->click();
    EXPECT_EQ(capture(console().workspace.document).text, QStringLiteral("— project cleared —\n"));
    Controller* second = openWindow();
    second->showMode(CalcMode::console);
    EXPECT_EQ(capture(ConsoleController::of(*second).workspace.document).text,
              QStringLiteral("— project cleared —\n"));
    EXPECT_FALSE(partsOf(second).evaluator.vars.contains("a"));
}

TEST_F(ConsolePanelTest, PlotCommandsEndTheirBlocksWithTheirImages) {
    submit(QStringLiteral("plot(sin(x))"));
    submit(QStringLiteral("plotbinom(10, 0.5)"));
    submit(QStringLiteral("plotnorm(1e20, 1)"));
    const QTextDocument& doc = console().workspace.document;
    const auto blocks = runs(doc, BlockUnit);
    ASSERT_EQ(blocks.size(), 3);

    // plot: the last line of the block is the 460 x 240 image, marked with its expression.
    QList<int> images = imagesOf(blocks[0].range);
    ASSERT_GE(images.size(), 2); // the framed command, then the plot
    const int plot = images.last();
    EXPECT_EQ(plot + 1, blocks[0].range.end());
    const QTextImageFormat plotFormat = formatAt(doc, plot).toImageFormat();
    EXPECT_EQ(plotFormat.width(), 460);
    EXPECT_EQ(plotFormat.height(), 240);
    EXPECT_EQ(formatAt(doc, plot).stringProperty(BlockPlot), QStringLiteral("sin(x)"));
    for (int i : images.mid(0, images.size() - 1))
        EXPECT_FALSE(formatAt(doc, i).hasProperty(BlockPlot)) << i;

    // plotbinom: its bars close the block, with no plot mark (no function to open).
    images = imagesOf(blocks[1].range);
    ASSERT_FALSE(images.isEmpty());
    EXPECT_EQ(images.last() + 1, blocks[1].range.end());
    const QTextImageFormat bars = formatAt(doc, images.last()).toImageFormat();
    EXPECT_EQ(QSizeF(bars.width(), bars.height()), QSizeF(460, 240));
    EXPECT_FALSE(formatAt(doc, images.last()).hasProperty(BlockPlot));
    EXPECT_EQ(formatAt(doc, images.last()).property(BlockSource).toString(),
              QStringLiteral("plotbinom(10, 0.5)"));
    // The interpreter does not know the command; its error is not shown over the bars.
    const QString barsText = capture(doc, blocks[1].range.start, blocks[1].range.length).text;
    EXPECT_FALSE(barsText.contains(QChar(0x26A0))) << barsText.toStdString();

    // A normal curve that cannot be drawn says so in red instead of hanging.
    const ConsoleText text = capture(doc, blocks[2].range.start, blocks[2].range.length);
    EXPECT_TRUE(text.text.contains(QStringLiteral("⚠ plotnorm: μ and σ must be finite")))
        << text.text.toStdString();
    EXPECT_EQ(text.text.count(QChar(0x26A0)), 1) << text.text.toStdString();
    for (int i : imagesOf(blocks[2].range))
        EXPECT_NE(formatAt(doc, i).toImageFormat().height(), 240) << "no curve image expected";

    // A double click on the plot opens its graph.
    QCoreApplication::processEvents();
    QTextCursor at(&console().workspace.document);
    at.setPosition(plot);
    view()->setTextCursor(at);
    view()->ensureCursorVisible();
    const QPoint inside = view()->cursorRect(at).bottomLeft() + QPoint(40, -20);
    ASSERT_EQ(view()->characterIndex(inside), plot);
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(graphs.expressions, QStringList{QStringLiteral("sin(x)")});

    // A skin change draws the plot again, at its place.
    window->applyCalculatorSkin(false);
    images = imagesOf(runs(doc, BlockUnit)[0].range);
    EXPECT_EQ(formatAt(doc, images.last()).stringProperty(BlockPlot), QStringLiteral("sin(x)"));
}

TEST_F(ConsolePanelTest, LinksOfLogEntriesReachTheirActions) {
    ConsoleWorkspace& ws = console().workspace;
    ws.submitConsoleEntry(QStringLiteral("b = 7"));
    console().refreshViews();
    QCoreApplication::processEvents();
    const Range entry = runs(ws.document, LogIndex).first().range;
    QTextCursor at(&ws.document);
    at.setPosition(entry.start);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->cursorRect(at).center() + QPoint(6, 0));
    EXPECT_EQ(input()->text(), QStringLiteral("b = 7"));
    EXPECT_EQ(ws.session.consoleEditIndex, 0);
    input()->clear();
    ws.session.consoleEditIndex.reset();

    // An insertion link after the entry adds plot(x^2) to the log: only the link module knows it.
    const int link = appendPlain(QStringLiteral("[insert plot]"));
    QTextCursor c(&ws.document);
    c.setPosition(link);
    c.setPosition(link + 13, QTextCursor::KeepAnchor);
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("ostins://x?e=x%5E2"));
    c.mergeCharFormat(anchor);
    QCoreApplication::processEvents();
    c.setPosition(link + 3);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->cursorRect(c).center());
    EXPECT_EQ(ws.session.consoleCommands,
              (QStringList{QStringLiteral("b = 7"), QStringLiteral("plot(x^2)")}));
    // Its plot image is in the document, linked to the expression.
    bool linked = false;
    for (int i = 0; i < textLength(ws.document); ++i)
        linked = linked || formatAt(ws.document, i).anchorHref() == QStringLiteral("ostplot://plot?e=x%5E2");
    EXPECT_TRUE(linked);
}

TEST_F(ConsolePanelTest, PaperAndGraphButtonsCycleTheirSettingsAndTheView) {
    auto& defaults = platform::service<platform::Defaults>();
    auto* paper = button<QPushButton>("consolePaperButton");
    ASSERT_NE(paper, nullptr);
    ASSERT_FALSE(paper->isHidden());
    EXPECT_EQ(paper->text(), QStringLiteral("Paper: as in theme"));
    submit(QStringLiteral("a = 1"));
    const bool windowLight = console().windowLight;
    for (int expected : {1, 2, 3, 0}) {
        paper->click();
        EXPECT_EQ(consoleformat::documentPaper(defaults), expected);
        const auto p = consoleformat::consolePaper(expected, windowLight,
                                                   CalcSkin::editorBackground().resolved(windowLight));
        EXPECT_EQ(paper->text(), consoleformat::paperTitle(expected));
        EXPECT_EQ(view()->palette().color(QPalette::Base), p.background) << expected;
        EXPECT_EQ(console().workspace.look.light, p.effectiveLight) << expected;
    }
    paper->click();
    paper->click();
    paper->click(); // dark paper
    EXPECT_FALSE(console().workspace.look.light);
    // Another build of the console applies the stored paper again.
    show(CalcMode::simple);
    show(CalcMode::console);
    EXPECT_EQ(view()->palette().color(QPalette::Base),
              consoleformat::consolePaper(3, windowLight, QColor()).background);
    EXPECT_EQ(button<QPushButton>("consolePaperButton")->text(), QStringLiteral("Paper: dark"));

    auto* graph = button<QPushButton>("consoleGraphButton");
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->text(), QStringLiteral("Graphs: green"));
    graph->click();
    EXPECT_EQ(consoleformat::graphTheme(defaults), 1);
    EXPECT_EQ(graph->text(), QStringLiteral("Graphs: blue"));
}

TEST_F(ConsolePanelTest, TheFormulaToggleHidesAndRestoresCommandFrames) {
    submit(QStringLiteral("a = 2+3"));
    const QTextDocument& doc = console().workspace.document;
    const ConsoleText shown = capture(doc);
    auto frames = [&] {
        int n = 0;
        for (int i = 0; i < textLength(doc); ++i)
            n += formatAt(doc, i).boolProperty(BlockFrame) ? 1 : 0;
        return n;
    };
    ASSERT_GT(frames(), 0);
    auto* toggle = button<QPushButton>("consoleFormulaToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide formulas"));
    toggle->click();
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show formulas"));
    EXPECT_EQ(runs(doc, BlockUnit).size(), 1); // the block stays, without its frame
    // A block added while hidden loses its frame at once; a recompute keeps them hidden.
    submit(QStringLiteral("b = a*2"));
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 10);
    toggle->click();
    EXPECT_EQ(runs(doc, BlockUnit).size(), 2);
    EXPECT_EQ(frames(), 4); // two frame lines of image and line feed
    EXPECT_TRUE(capture(doc).text.startsWith(shown.text.left(shown.text.size() - 1)));
}

TEST_F(ConsolePanelTest, FormattingASelectionSurvivesARestartAndBlocksRefuseIt) {
    submit(QStringLiteral("a = 1"));
    const int start = appendPlain(QStringLiteral("Hello world"));
    select(start, start + 5);
    button("consoleFormat_strikethrough")->click();
    button("consoleFormat_superscript")->click();
    dialogs().chooseFont = [](QWidget*, const QFont& current) -> std::optional<QFont> {
        QFont f = current;
        f.setFamily(QStringLiteral("Serif"));
        f.setItalic(true);
        return f;
    };
    select(start + 6, start + 11);
    button("consoleFormat_fonts")->click();
    // Over a block the change is refused with a beep.
    const Range block = runs(console().workspace.document, BlockUnit).first().range;
    const ConsoleText before = capture(console().workspace.document, block.start, block.length);
    select(block.start, start + 2);
    const int beepsBefore = beeps;
    button("consoleFormat_bold")->click();
    button("consoleFormat_fonts")->click();
    EXPECT_EQ(beeps, beepsBefore + 2);
    EXPECT_EQ(capture(console().workspace.document, block.start, block.length), before);

    // The next window restores the saved document with the formats.
    window->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = openWindow();
    show(CalcMode::console);
    const QTextDocument& doc = console().workspace.document;
    const int at = int(capture(doc).text.indexOf(QStringLiteral("Hello world")));
    ASSERT_GE(at, 0);
    const QTextCharFormat hello = formatAt(doc, at + 1);
    EXPECT_TRUE(hello.fontStrikeOut());
    EXPECT_GT(consoleformat::baselineOffsetPoints(hello), 0);
    EXPECT_GT(hello.baselineOffset(), 0);
    const QTextCharFormat world = formatAt(doc, at + 7);
    EXPECT_FALSE(world.fontStrikeOut());
    EXPECT_EQ(consoleformat::baselineOffsetPoints(world), 0);
    EXPECT_TRUE(world.fontItalic());
    EXPECT_EQ(world.fontFamilies().toStringList().value(0), QStringLiteral("Serif"));
    EXPECT_FALSE(formatAt(doc, at + 5).fontStrikeOut()); // the blank between them
}

TEST_F(ConsolePanelTest, ASkinChangeRedrawsOnlyWhenTheDrawnAppearanceChanges) {
    submit(QStringLiteral("a = 18"));
    submit(QStringLiteral("b = a + 1"));
    ASSERT_EQ(blockCount(), 2);
    QTextDocument& doc = console().workspace.document;
    const bool light = console().workspace.look.light;

    // Another skin of the same appearance: nothing is drawn again.
    int revision = doc.revision();
    Q_EMIT window->skinApplied(light);
    EXPECT_EQ(doc.revision(), revision);

    // A fixed dark paper keeps the images dark whatever the window's appearance.
    auto* paper = button<QPushButton>("consolePaperButton");
    while (consoleformat::documentPaper(platform::service<platform::Defaults>()) != 3)
        paper->click();
    ASSERT_FALSE(console().workspace.look.light);
    revision = doc.revision();
    Q_EMIT window->skinApplied(!light);
    EXPECT_EQ(doc.revision(), revision);

    // Paper as in the theme: the other appearance draws the blocks again as they are shown,
    // without running them.
    while (consoleformat::documentPaper(platform::service<platform::Defaults>()) != 0)
        paper->click();
    Q_EMIT window->skinApplied(light);
    const bool drawn = console().workspace.look.light;
    ASSERT_EQ(console().workspace.document.light(), drawn);
    revision = doc.revision();
    Q_EMIT window->skinApplied(!drawn);
    EXPECT_EQ(console().workspace.look.light, !drawn);
    EXPECT_EQ(console().workspace.document.light(), !drawn) << "the images are drawn in the new look";
    EXPECT_EQ(doc.revision(), revision) << "the blocks stay as they are";
    EXPECT_EQ(blockCount(), 2);
}

// The saved copy follows a skin change on its own, once a quick succession of changes settles,
// so a restore shows the look the document was last drawn in.
TEST_F(ConsolePanelTest, ASkinChangeRewritesTheSavedCopyOnceItSettles) {
    submit(QStringLiteral("a = 18"));
    ASSERT_EQ(blockCount(), 1);
    auto& defaults = platform::service<platform::Defaults>();
    const bool light = console().workspace.look.light;
    ASSERT_EQ(defaults.object("calcConsoleLogLight").toBool(), light);
    const QByteArray savedBefore = defaults.object("calcConsoleDoc").toByteArray();
    ASSERT_FALSE(savedBefore.isEmpty());
    const double delay = ConsoleController::kSkinSaveDelay;

    Q_EMIT window->skinApplied(!light);
    scheduler().advance(delay * 0.6);
    EXPECT_EQ(defaults.object("calcConsoleLogLight").toBool(), light) << "saved before the changes settled";
    // Back and forth again: the wait starts over.
    Q_EMIT window->skinApplied(light);
    Q_EMIT window->skinApplied(!light);
    scheduler().advance(delay * 0.6);
    EXPECT_EQ(defaults.object("calcConsoleLogLight").toBool(), light) << "the wait did not start over";
    scheduler().advance(delay * 0.6);
    EXPECT_EQ(defaults.object("calcConsoleLogLight").toBool(), !light) << "no save after the skin change";
    EXPECT_NE(defaults.object("calcConsoleDoc").toByteArray(), savedBefore)
        << "the document kept its old look";

    // A change within the same appearance draws nothing and saves nothing.
    defaults.set("calcConsoleLogLight", light);
    Q_EMIT window->skinApplied(!light);
    scheduler().advance(delay * 2);
    EXPECT_EQ(defaults.object("calcConsoleLogLight").toBool(), light);

    // A window closed before the wait ends takes its pending save with it.
    defaults.set("calcConsoleLogLight", !light);
    Q_EMIT window->skinApplied(light);
    window->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler().advance(delay * 2);
    EXPECT_EQ(defaults.object("calcConsoleLogLight").toBool(), !light);
}

TEST_F(ConsolePanelTest, ExportWritesADocumentOnlyForNmlAndMarkdownForAnyOtherName) {
    submit(QStringLiteral("a = 2+3"));
    QTemporaryDir dir;
    QStringList warnings;
    dialogs().warn = [&](QWidget*, const QString& message) { warnings << message; };
    struct Case {
        const char* name;
        bool markdown;
    };
    const Case cases[] = {
        {"notes.txt", true}, {"notes", true}, {"s.md", true},         {"nml", true},
        {"doc.NML", false},  {"x.tex", true}, {"more.nml.txt", true}, {"doc.nml", false},
    };
    std::optional<QString> openDocument;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        dialogs().saveFile = [&](QWidget*, const QString& proposed, const QString&) {
            EXPECT_TRUE(proposed.startsWith(QStringLiteral("matlab-session-")) && proposed.endsWith(".nml"));
            return path;
        };
        button("consoleExport")->click();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray written = f.readAll();
        EXPECT_EQ(written.startsWith("# MAT LAB session\n\n_"), c.markdown) << c.name;
        EXPECT_EQ(written.contains("\"tovrika-console-document\""), !c.markdown) << c.name;
        // A Markdown snapshot never becomes the open document.
        if (!c.markdown) openDocument = path;
        EXPECT_EQ(console().workspace.session.consoleDocumentURL, openDocument) << c.name;
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Every window's console saves into one store: a window opened later shows what the last one
// saved, and so does the first window after all of them were closed.
TEST_F(ConsolePanelStoreTest, TheWindowsShareOneStore) {
    submit(QStringLiteral("a = 18"));
    Controller* first = window;
    window = openWindow();
    show(CalcMode::console);
    EXPECT_EQ(sources(), QStringList{"a = 18"});
    submit(QStringLiteral("b = a + 1"));
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 19);
    first->window()->close();
    window->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(QFile::exists(storeDir.filePath("snapshot-1.json"))) << "closed without folding its journal";

    window = openWindow();
    show(CalcMode::console);
    EXPECT_EQ(sources(), (QStringList{"a = 18", "b = a + 1"}));
    EXPECT_EQ(partsOf(window).evaluator.vars.value("b"), 19);
    EXPECT_FALSE(platform::service<platform::Defaults>().object("calcConsoleDoc").isValid());
}

// Another process takes the console folder's lock while the window runs: Return still answers at
// once, and the panel names that process above the document until it lets go.
using ConsolePanelLock = ConsolePanelStoreTest;
TEST_F(ConsolePanelLock, ReturnAnswersAtOnceAndTheNoticeNamesTheHolderUntilItLetsGo) {
    submit(QStringLiteral("a = 18"));
    test::LockHolder holder(storeDir.filePath("lock"));
    ASSERT_TRUE(holder.held);
    for (const char* line : {"b = a + 1", "c = b + 1"}) {
        QElapsedTimer returned;
        returned.start();
        submit(QString::fromLatin1(line));
        const qint64 ms = returned.elapsed();
        // Far below the seconds a save waiting for the lock would take.
        EXPECT_LT(ms, 3000) << line << ": Return took " << ms << " ms";
    }
    EXPECT_EQ(sources(), (QStringList{"a = 18", "b = a + 1", "c = b + 1"}));
    auto* notice = window->body()->findChild<QLabel*>(QStringLiteral("consoleNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_TRUE(notice->text().contains(QStringLiteral("(pid %1)").arg(holder.pid())))
        << notice->text().toStdString();
    ASSERT_TRUE(holder.letGo());
    // The kernel tells the store that the lock was let go; the panel hears it through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([notice] { return notice->isHidden(); }, 60000)) << "the notice stays";
}

// The console's line and every formula field of the window are the suite's own code fields, which
// the layout switcher leaves alone.
TEST_F(ConsolePanelTest, FormulaFieldsAndTheConsoleLineAreCodeFields) {
    QWidget* w = window->window();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    struct Case {
        CalcMode mode;
        const char* field;
    };
    const Case cases[] = {
        {CalcMode::console, "consoleInput"},        {CalcMode::simple, "formulaField"},
        {CalcMode::engineering, "formulaField"},    {CalcMode::accounting, "formulaField"},
        {CalcMode::programmer, "progFormulaField"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        show(c.mode);
        QCoreApplication::sendPostedEvents(); // a body laid into a shown window shows by a queued call
        QLineEdit* shown = nullptr;
        for (QLineEdit* f : window->body()->findChildren<QLineEdit*>(QString::fromLatin1(c.field)))
            if (f->isVisible()) shown = f;
        ASSERT_NE(shown, nullptr);
        shown->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), shown);
        EXPECT_TRUE(CodeInput::hasFocus());
    }
    // Another program in front: nothing of the suite has the focus.
    w->hide();
    EXPECT_FALSE(CodeInput::hasFocus());
}
