// Offscreen widget tests of the calculator window: keypads by click and by key, formula field,
// history panel and files, mode rows, theme cycle and the stand-alone delegate.
#include "api/TaskbarControl.h"
#include "app/Settings.h"
#include "calculator/window/CalculatorAppDelegate.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowLauncher.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/HistoryPanel.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/RecordingCalculatorServices.h"
#include "platform/Screens.h"
#include "platform/sim/SimWindowSystem.h"
#include "support/TestPaths.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <map>

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

class CalculatorWindowTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        calculatorWindows().standalone = false;
        dialogs().beep = [this] { ++beeps; };
        dialogs().warn = [this](QWidget*, const QString& m) { warnings << m; };
    }
    void TearDown() override {
        closeAll();
        calculatorWindows().standalone = false;
        CalculatorFixture::TearDown();
    }
    void closeAll() {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Controller* open(std::optional<CalcMode> mode = std::nullopt) {
        Controller* c = openWindow();
        if (mode) switchTo(c, *mode);
        return c;
    }
    static void switchTo(Controller* c, CalcMode mode) {
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
    }
    static QAbstractButton* key(Controller* c, const QString& id) {
        return c->keyGrid()->findChild<QAbstractButton*>(id, Qt::FindChildrenRecursively);
    }
    static void click(Controller* c, const QString& ids) {
        for (const QString& id : ids.split(' ', Qt::SkipEmptyParts)) {
            QAbstractButton* b = key(c, id);
            ASSERT_NE(b, nullptr) << id.toStdString();
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    struct KeySpec {
        int key;
        QString text;
        quint32 scan = 0;
        Qt::KeyboardModifiers modifiers = {};
    };
    static void type(Controller* c, const QList<KeySpec>& keys) {
        for (const KeySpec& k : keys) {
            QKeyEvent e(QEvent::KeyPress, k.key, k.modifiers, k.scan, 0, 0, k.text);
            QApplication::sendEvent(c->window(), &e);
        }
    }
    static KeySpec press(int k, const QString& text, quint32 scan = 0, Qt::KeyboardModifiers m = {}) {
        return {k, text, scan, m};
    }
    static QString shown(Controller* c) { return c->displayField()->text(); }
    static QStringList panelTexts(Controller* c, const char* name) {
        QStringList out;
        for (auto* b : c->body()->findChildren<QAbstractButton*>(name))
            out << b->text();
        return out;
    }
    int beeps = 0;
    QStringList warnings;
};

} // namespace

TEST_F(CalculatorWindowTest, SimpleKeypadByClick) {
    Controller* c = open();
    EXPECT_EQ(c->mode(), CalcMode::simple);
    EXPECT_EQ(c->keyGrid()->findChildren<QAbstractButton*>().size(), 25);
    click(c, "1 2 3 4 5 6 7");
    EXPECT_EQ(shown(c), "1 234 567");
    EXPECT_EQ(partsOf(c).keypad.display(), "1234567");
    click(c, "C 1 2 × 5 =");
    EXPECT_EQ(shown(c), "60");
    EXPECT_EQ(panelTexts(c, "historyExpression"), QStringList{"12 × 5 ="});
    EXPECT_EQ(panelTexts(c, "historyResult"), QStringList{"60"});
    click(c, "3 M+");
    EXPECT_EQ(c->memoryLabel()->text(), "M");
    click(c, "C");
    EXPECT_EQ(c->memoryLabel()->text(), "M");
    EXPECT_EQ(shown(c), "0");
}

TEST_F(CalculatorWindowTest, EngineeringKeypadByClickAndKey) {
    Controller* c = open(CalcMode::engineering);
    const auto rows = c->keyGrid()->layout()->count();
    EXPECT_EQ(rows, 8);
    QAbstractButton* graph = key(c, "ƒ(x)↗");
    QAbstractButton* zero = key(c, "0");
    ASSERT_TRUE(graph && zero);
    EXPECT_EQ(c->memoryLabel()->text(), "DEG");
    click(c, "π × 2 =");
    EXPECT_EQ(shown(c), "6.283185307");
    EXPECT_EQ(panelTexts(c, "historyExpression").value(0), "3.141592654 × 2 =");
    // Deg retitles the key at once; the indicator follows at the next refresh.
    click(c, "Deg");
    EXPECT_EQ(c->degButton()->text(), "Rad");
    EXPECT_EQ(c->memoryLabel()->text(), "DEG");
    type(c, {press(Qt::Key_9, "9"), press(Qt::Key_0, "0")});
    EXPECT_EQ(c->memoryLabel()->text(), "RAD");
    type(c, {press(Qt::Key_Backspace, "\b")});
    EXPECT_EQ(shown(c), "9");
    // Leaving and coming back rebuilds the key as "Deg" while radians stay on.
    switchTo(c, CalcMode::simple);
    switchTo(c, CalcMode::engineering);
    EXPECT_EQ(c->degButton()->text(), "Deg");
    EXPECT_EQ(c->memoryLabel()->text(), "RAD");
    EXPECT_EQ(shown(c), "9") << "the display survives mode switches";
}

TEST_F(CalculatorWindowTest, AccountingKeypadByClick) {
    Controller* c = open(CalcMode::accounting);
    ASSERT_NE(c->vatField(), nullptr);
    EXPECT_EQ(c->vatField()->text(), "20");
    EXPECT_EQ(key(c, "TK")->text(), "Markup");
    EXPECT_EQ(key(c, "TK")->toolTip(), "Markup: amount, key, percent, =");
    click(c, "1 0 0 TK 2 0 =");
    EXPECT_EQ(shown(c), "120.00");
    EXPECT_EQ(panelTexts(c, "historyExpression").value(0), "100 Markup 20 =");
    EXPECT_EQ(c->memoryLabel()->text(), "¤");
    click(c, "GT+ 3 0 GT+ GT");
    EXPECT_EQ(shown(c), "150.00");
    EXPECT_EQ(c->memoryLabel()->text(), "¤  GT");
    click(c, "C");
    EXPECT_EQ(c->memoryLabel()->text(), "¤  GT");
    click(c, "GTC 1 . 0 0 5 ROUND");
    EXPECT_EQ(c->memoryLabel()->text(), "¤");
    EXPECT_EQ(shown(c), "1.01");
    click(c, "2 ÷ 3 =");
    EXPECT_EQ(shown(c), "0.67");

    // The tax rate field stores readable, in-range rates only.
    c->vatField()->setText("7,5");
    c->vatRateChanged();
    EXPECT_EQ(c->vatField()->text(), "7.5");
    click(c, "2 0 0 VAT+");
    EXPECT_EQ(shown(c), "215.00");
    c->vatField()->setText("1000");
    c->vatRateChanged();
    EXPECT_EQ(c->vatField()->text(), "7.5");
}

TEST_F(CalculatorWindowTest, KeyboardDrivesEveryKeypadButNotATextField) {
    for (CalcMode mode : {CalcMode::simple, CalcMode::engineering, CalcMode::accounting}) {
        Controller* c = open(mode);
        type(c,
             {press(Qt::Key_1, "1"), press(Qt::Key_2, "2"), press(Qt::Key_Plus, "+"), press(Qt::Key_3, "3"),
              press(Qt::Key_Asterisk, "*"), press(Qt::Key_2, "2"), press(Qt::Key_Return, "\r")});
        EXPECT_EQ(partsOf(c).keypad.display(), mode == CalcMode::accounting ? "30.00" : "30") << int(mode);
        EXPECT_EQ(partsOf(c).history.entries.value(0).expr, "15 × 2");
        // The keys at the period and comma positions give "." under any layout.
        type(c, {press(Qt::Key_Escape, "\x1b"), press(Qt::Key_1, "1"), press(0x044E, "ю", 60),
                 press(Qt::Key_5, "5"), press(0x0431, "б", 59), press(Qt::Key_Backspace, "\b")});
        EXPECT_EQ(partsOf(c).keypad.display(), "1.") << "Delete erases in every keypad";
        type(c, {press(Qt::Key_1, "1", 10, Qt::ControlModifier)});
        EXPECT_EQ(partsOf(c).keypad.display(), "1.1") << "Command with a digit still enters it";
        // While the formula field has focus, keys go into the field.
        c->window()->activateWindow();
        c->formulaField()->setFocus();
        QTest::keyClicks(c->formulaField(), "7");
        EXPECT_EQ(c->formulaField()->text(), "1.17");
        EXPECT_EQ(partsOf(c).keypad.display(), "1.1");
        c->formulaField()->clearFocus();
        c->window()->close();
    }
}

TEST_F(CalculatorWindowTest, KeypadSeesKeysBeforeMenuShortcuts) {
    Controller* c = open();
    int fired = 0;
    auto* digit = new QAction(c->window());
    digit->setShortcut(QKeySequence(Qt::Key_5));
    auto* letter = new QAction(c->window());
    letter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QObject::connect(digit, &QAction::triggered, [&] { ++fired; });
    QObject::connect(letter, &QAction::triggered, [&] { fired += 10; });
    c->window()->addAction(digit);
    c->window()->addAction(letter);
    c->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c->window()));
    QTest::keyClick(c->window(), Qt::Key_5);
    EXPECT_EQ(partsOf(c).keypad.display(), "5");
    EXPECT_EQ(fired, 0);
    QTest::keyClick(c->window(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fired, 10) << "a letter with Control goes on to the menus";
    EXPECT_EQ(partsOf(c).keypad.display(), "5");
}

TEST_F(CalculatorWindowTest, FormulaFieldEvaluatesMirrorsAndWarns) {
    Controller* c = open();
    click(c, "1 2 +");
    EXPECT_EQ(c->formulaField()->text(), "12 +");
    click(c, "3");
    EXPECT_EQ(c->formulaField()->text(), "12 + 3");
    click(c, "C");
    EXPECT_EQ(c->formulaField()->text(), "");

    c->formulaField()->setText("2 + 3 × 4");
    c->formulaEntered();
    EXPECT_EQ(shown(c), "14");
    EXPECT_EQ(partsOf(c).history.entries.value(0), (HistoryEntry{"2+3*4", "14"}));
    EXPECT_EQ(c->formulaField()->text(), "");

    // A comma outside parentheses is a decimal point (lists keep theirs, see FormulaInputTest).
    c->formulaField()->setText("1,5 × 2");
    c->formulaEntered();
    EXPECT_EQ(shown(c), "3");

    // The window's interpreter keeps its variables between formulas.
    c->formulaField()->setText("a = 5");
    c->formulaEntered();
    c->formulaField()->setText("a*2");
    c->formulaEntered();
    EXPECT_EQ(shown(c), "10");
    EXPECT_EQ(partsOf(c).evaluator.vars.value("a"), 5);

    // A pending operation survives a formula: 5 + (2*3) = 11.
    click(c, "5 +");
    c->formulaField()->setText("2*3");
    c->formulaEntered();
    click(c, "=");
    EXPECT_EQ(shown(c), "11");

    c->formulaField()->setText("oops(");
    c->formulaEntered();
    EXPECT_EQ(c->memoryLabel()->text(), "⚠︎ error in expression");
    EXPECT_EQ(shown(c), "11");
    c->formulaField()->setText("f(x)=x^2");
    c->formulaEntered();
    EXPECT_EQ(c->formulaField()->text(), "");

    c->formulaField()->setText("   ");
    c->formulaEntered();
    EXPECT_EQ(c->formulaField()->text(), "   ") << "nothing to evaluate keeps the text";

    // The user's own text is not overwritten by the mirror.
    c->formulaField()->setText("sqrt(2)");
    click(c, "4 +");
    EXPECT_EQ(c->formulaField()->text(), "sqrt(2)");
}

// After a result the field mirrors it, across a mode switch too; typing an operand there starts
// a new expression (it was joined to the result as a silent product), an operator goes on from it.
TEST_F(CalculatorWindowTest, TypingOverAMirroredResultStartsANewExpression) {
    Controller* c = open();
    c->formulaField()->setText("1000+23.011968");
    c->formulaEntered();
    EXPECT_EQ(shown(c), "1 023.011968");
    switchTo(c, CalcMode::units);
    switchTo(c, CalcMode::simple);
    ASSERT_NE(c->formulaField(), nullptr);
    EXPECT_EQ(c->formulaField()->text(), "1023.011968");

    auto typeIntoField = [c](const QString& text) {
        c->formulaField()->setFocus();
        c->formulaField()->end(false);
        QTest::keyClicks(c->formulaField(), text);
    };
    typeIntoField("sqrt(16)");
    EXPECT_EQ(c->formulaField()->text(), "sqrt(16)");
    QTest::keyClick(c->formulaField(), Qt::Key_Return);
    EXPECT_EQ(shown(c), "4");
    EXPECT_EQ(partsOf(c).history.entries.value(0), (HistoryEntry{"sqrt(16)", "4"}));

    // A keypad result is mirrored the same way; blanks typed first do not decide.
    c->formulaField()->clearFocus();
    click(c, "1 2 × 5 =");
    EXPECT_EQ(c->formulaField()->text(), "60");
    typeIntoField(" (2)");
    EXPECT_EQ(c->formulaField()->text(), "(2)");

    struct Case {
        const char* typed;
        const char* field;
        const char* result;
    };
    // Operators go on from the result.
    const Case continuing[] = {{"+1", "60+1", "61"}, {"*2", "60*2", "120"}, {" / 4", "60 / 4", "15"}};
    for (const Case& k : continuing) {
        SCOPED_TRACE(k.typed);
        c->formulaField()->clear();
        c->formulaField()->clearFocus();
        click(c, "C 6 0 =");
        typeIntoField(QString::fromUtf8(k.typed));
        EXPECT_EQ(c->formulaField()->text(), QString::fromUtf8(k.field));
        QTest::keyClick(c->formulaField(), Qt::Key_Return);
        EXPECT_EQ(shown(c), QString::fromUtf8(k.result));
    }

    // In the middle of a calculation the typed operand completes it.
    c->formulaField()->clearFocus();
    click(c, "C 1 2 +");
    EXPECT_EQ(c->formulaField()->text(), "12 +");
    typeIntoField("3");
    EXPECT_EQ(c->formulaField()->text(), "12 +3");
}

TEST_F(CalculatorWindowTest, HistoryPanelRecallsStepsAndResults) {
    Controller* c = open();
    click(c, "1 2 × 5 = 7 + 1 =");
    EXPECT_EQ(panelTexts(c, "historyExpression"), QStringList({"7 + 1 =", "12 × 5 ="}));
    auto exprs = c->body()->findChildren<QAbstractButton*>("historyExpression");
    QTest::mouseClick(exprs[1], Qt::LeftButton);
    EXPECT_EQ(partsOf(c).keypad.accumulator(), 12);
    EXPECT_EQ(partsOf(c).keypad.pendingOp(), QString("×"));
    EXPECT_EQ(shown(c), "5");
    click(c, "=");
    EXPECT_EQ(shown(c), "60");
    auto results = c->body()->findChildren<QAbstractButton*>("historyResult");
    QTest::mouseClick(results.last(), Qt::LeftButton);
    EXPECT_EQ(shown(c), "60");
    EXPECT_FALSE(partsOf(c).keypad.pendingOp().has_value());
    partsOf(c).history.recallResult(99); // outside the list: nothing
    EXPECT_EQ(shown(c), "60");

    // Many entries: the panel lists 30, the store 100, the window keeps all.
    for (int i = 0; i < 101; ++i)
        click(c, "1 + 1 =");
    EXPECT_EQ(panelTexts(c, "historyResult").size(), 30);
    EXPECT_EQ(partsOf(c).history.entries.size(), 104);
    EXPECT_EQ(CalculationHistory::load(*world.defaults).size(), 100);

    partsOf(c).history.clearHistory();
    EXPECT_TRUE(partsOf(c).history.entries.isEmpty());
    EXPECT_NE(c->body()->findChild<QLabel*>("historyEmpty"), nullptr);
    EXPECT_TRUE(CalculationHistory::load(*world.defaults).isEmpty());
}

// A result too long for the panel keeps its leading digits: the text shrinks, then loses its end.
TEST_F(CalculatorWindowTest, HistoryPanelShowsTheLeadingDigitsOfLongResults) {
    Controller* c = open();
    partsOf(c).history.entries = {{"1023 + 0.011968", "1023.011968"},
                                  {"√2", "1.414213562"},
                                  {"9 × 9", "81"},
                                  {"x", "123456789012345678901234567890123"}};
    partsOf(c).history.refresh();
    QApplication::processEvents();
    const auto results = c->body()->findChildren<HistoryButton*>("historyResult");
    ASSERT_EQ(results.size(), 4);
    const QStringList leading{"1 023.0", "1.41", "81", "123 456"};
    for (int i = 0; i < results.size(); ++i) {
        const HistoryButton* b = results[i];
        const QString shown = b->shownText();
        EXPECT_TRUE(shown.startsWith(leading[i])) << shown.toStdString();
        EXPECT_LE(QFontMetrics(b->shownFont()).horizontalAdvance(shown), b->width()) << shown.toStdString();
        EXPECT_GE(b->shownFont().pointSizeF(), HistoryButton::minimumPointSize);
    }
    EXPECT_EQ(results[2]->shownFont().pointSizeF(), 14) << "a short result keeps its size";
    EXPECT_EQ(results[0]->shownText(), "1 023.011968") << "shrunk to fit whole";
    EXPECT_TRUE(results[3]->shownText().endsWith(QChar(0x2026)));
    // The expression rows keep their start too.
    const auto exprs = c->body()->findChildren<HistoryButton*>("historyExpression");
    ASSERT_EQ(exprs.size(), 4);
    EXPECT_TRUE(exprs[0]->shownText().startsWith("1023")) << exprs[0]->shownText().toStdString();
}

// An import cannot swell the stored preferences: a file over the bound is refused, entries over
// the bound are left out, each with a word to the user.
TEST_F(CalculatorWindowTest, HistoryImportIsBoundedInFileAndEntrySize) {
    QTemporaryDir dir;
    Controller* c = open();
    click(c, "1 + 1 =");
    const QList<HistoryEntry> made = partsOf(c).history.entries;
    dialogs().replaceOrAdd = [](QWidget*) { return 1; };
    auto importText = [&](const QByteArray& text) {
        const QString path = dir.filePath(QString("h%1.json").arg(text.size()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        dialogs().openFile = [path](QWidget*) { return path; };
        warnings.clear();
        partsOf(c).history.importHistory();
    };
    const QByteArray entry = R"([{"expr":"2 + 2","result":"4"}])";
    const qint64 limit = CalculationHistory::importFileLimit;

    importText(entry + QByteArray(limit - entry.size() + 1, ' '));
    EXPECT_EQ(warnings, QStringList{"The history file is larger than 1 MB and was not loaded."});
    EXPECT_EQ(partsOf(c).history.entries, made);
    EXPECT_EQ(CalculationHistory::load(*world.defaults), made);

    importText(entry + QByteArray(limit - entry.size(), ' ')); // exactly at the bound
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(partsOf(c).history.entries.value(0), (HistoryEntry{"2 + 2", "4"}));
    EXPECT_EQ(partsOf(c).history.entries.size(), 2);

    const QByteArray atLimit(CalculationHistory::entryTextLimit, '7');
    importText("[{\"expr\":\"" + atLimit +
               "7\",\"result\":\"1\"},"
               "{\"expr\":\"3 + 3\",\"result\":\"6\"},"
               "{\"expr\":\"x\",\"result\":\"" +
               atLimit +
               "\"},"
               "{\"expr\":\"y\",\"result\":\"" +
               atLimit + "7\"}]");
    EXPECT_EQ(warnings, QStringList{"Entries longer than 1000 characters were left out: 2."});
    EXPECT_EQ(partsOf(c).history.entries.mid(0, 2),
              (QList<HistoryEntry>{{"3 + 3", "6"}, {"x", QString(atLimit)}}));
    EXPECT_EQ(partsOf(c).history.entries.size(), 4);

    const QList<HistoryEntry> before = partsOf(c).history.entries;
    importText("[{\"expr\":\"" + atLimit + "7\",\"result\":\"1\"}]");
    EXPECT_EQ(warnings, QStringList{"Entries longer than 1000 characters were left out: 1."});
    EXPECT_EQ(partsOf(c).history.entries, before);
    EXPECT_EQ(CalculationHistory::load(*world.defaults), before);
}

// Under the Russian table the labels change; the keys still send their identifiers, and a step
// written with a translated label comes back.
TEST_F(CalculatorWindowTest, TranslatedLabelsKeepTheirKeys) {
    QTranslator russian;
    // The table as the build compiles it (the bundles copy it when the executable relinks).
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    Controller* c = open(CalcMode::accounting);
    EXPECT_EQ(key(c, "TK")->text(), "Наценка");
    EXPECT_EQ(key(c, "VAT-")->text(), "−НДС");
    EXPECT_EQ(c->segBottom()->labels().value(2), "Бухгалтерия");
    click(c, "1 0 0 TK 2 0 = C");
    EXPECT_EQ(partsOf(c).history.entries.value(0).expr, "100 Наценка 20");
    QTest::mouseClick(c->body()->findChild<QAbstractButton*>("historyExpression"), Qt::LeftButton);
    click(c, "=");
    EXPECT_EQ(shown(c), "120.00");
    // The import's bounds speak Russian too.
    for (const char* source : {"The history file is larger than %1 MB and was not loaded.",
                               "Entries longer than %1 characters were left out: %2."})
        EXPECT_NE(Controller::tr(source), QString(source)) << source;
    QCoreApplication::removeTranslator(&russian);
}

TEST_F(CalculatorWindowTest, AccountingStepRecalledFromHistoryComputesAgain) {
    Controller* c = open(CalcMode::accounting);
    click(c, "1 0 0 TK 2 0 = C");
    QTest::mouseClick(c->body()->findChild<QAbstractButton*>("historyExpression"), Qt::LeftButton);
    click(c, "=");
    EXPECT_EQ(shown(c), "120.00");
}

TEST_F(CalculatorWindowTest, TwoWindowsKeepEachOthersHistory) {
    Controller* a = open();
    Controller* b = open();
    click(a, "1 + 1 =");
    click(b, "2 + 2 =");
    click(a, "3 + 3 =");
    Controller* c = open();
    EXPECT_EQ(partsOf(c).history.entries.size(), 3);
    EXPECT_EQ(partsOf(b).history.entries.size(), 1) << "open windows keep their own lists";
}

TEST_F(CalculatorWindowTest, HistoryExportAndImportRoundTrip) {
    QTemporaryDir dir;
    Controller* c = open();
    partsOf(c).history.exportHistory();
    EXPECT_EQ(beeps, 1) << "nothing to export";
    click(c, "1 2 × 5 = 1 ÷ 3 =");
    const QList<HistoryEntry> made = partsOf(c).history.entries;
    for (const QString& name : {QString("h.json"), QString("h.MD"), QString("h")}) {
        const QString path = dir.filePath(name);
        dialogs().saveFile = [path](QWidget*, const QString& proposed, const QString&) {
            EXPECT_TRUE(proposed.startsWith("calc-history-") && proposed.endsWith(".json"));
            return path;
        };
        partsOf(c).history.exportHistory();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = f.readAll();
        EXPECT_EQ(text.startsWith("# "), name == "h.MD") << name.toStdString();

        partsOf(c).history.clearHistory();
        dialogs().openFile = [path](QWidget*) { return path; };
        partsOf(c).history.importHistory();
        EXPECT_EQ(partsOf(c).history.entries, made) << name.toStdString();
        EXPECT_EQ(CalculationHistory::load(*world.defaults), made);
    }
    // Into a non-empty history: add puts the loaded entries on top; cancel changes nothing.
    dialogs().replaceOrAdd = [](QWidget*) { return 1; };
    partsOf(c).history.importHistory();
    EXPECT_EQ(partsOf(c).history.entries, made + made);
    dialogs().replaceOrAdd = [](QWidget*) { return 2; };
    partsOf(c).history.importHistory();
    EXPECT_EQ(partsOf(c).history.entries.size(), 4);
    dialogs().replaceOrAdd = [](QWidget*) { return 0; };
    partsOf(c).history.importHistory();
    EXPECT_EQ(partsOf(c).history.entries, made);

    // A file that is not UTF-8 text is ignored without a word; a failed write is reported.
    const QString binary = dir.filePath("binary.json");
    QFile b(binary);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("[{\"expr\":\"\xff\xfe\",\"result\":\"1\"}]");
    b.close();
    dialogs().openFile = [binary](QWidget*) { return binary; };
    partsOf(c).history.importHistory();
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(partsOf(c).history.entries, made);
    dialogs().saveFile = [&dir](QWidget*, const QString&, const QString&) {
        return dir.filePath("missing/folder/h.json");
    };
    partsOf(c).history.exportHistory();
    EXPECT_EQ(warnings.size(), 1);
    warnings.clear();

    const QString bad = dir.filePath("bad.json");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[]");
    f.close();
    dialogs().openFile = [bad](QWidget*) { return bad; };
    partsOf(c).history.importHistory();
    EXPECT_EQ(warnings, QStringList{"Could not read the history file"});
    EXPECT_EQ(partsOf(c).history.entries, made);
}

TEST_F(CalculatorWindowTest, RowsClickDragAndSwap) {
    world.defaults->set(ModeRows::lastModeKey, qlonglong(13));
    Controller* c = open();
    EXPECT_EQ(c->mode(), CalcMode::matrix);
    EXPECT_EQ(c->segBottom()->selectedSegment(), 6);
    EXPECT_EQ(c->segTop()->selectedSegment(), -1);
    closeAll();

    world.defaults->set(ModeRows::topKey,
                        QVariantList{qlonglong(0), qlonglong(0), qlonglong(5), qlonglong(99)});
    world.defaults->remove(ModeRows::bottomKey);
    world.defaults->set(ModeRows::lastModeKey, qlonglong(0));
    c = open();
    EXPECT_EQ(c->segTop()->labels().mid(0, 3), QStringList({"Simple", "Graph", "MAT LAB"}));
    EXPECT_EQ(c->segTop()->segmentCount() + c->segBottom()->segmentCount(), 14);

    // A click selects the mode, stores it and rebuilds the body.
    DraggableSegmentedControl* top = c->segTop();
    DraggableSegmentedControl* bottom = c->segBottom();
    const int acc = int(c->modeRows().bottom().indexOf(CalcMode::accounting));
    QTest::mouseClick(bottom, Qt::LeftButton, {}, bottom->segmentRect(acc).center());
    EXPECT_EQ(c->mode(), CalcMode::accounting);
    EXPECT_EQ(world.defaults->object(ModeRows::lastModeKey), qlonglong(9));
    EXPECT_NE(c->vatField(), nullptr);

    // Drag the current mode onto the top row's first segment: the modes swap, the mode stays.
    auto mouse = [](QWidget* w, QEvent::Type t, QPointF p) {
        QMouseEvent e(t, p, w->mapToGlobal(p), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    const QPointF from = bottom->segmentRect(acc).center();
    const QPointF to =
        bottom->mapFrom(c->window(), top->mapTo(c->window(), QPointF(top->segmentRect(0).center())));
    mouse(bottom, QEvent::MouseButtonPress, from);
    mouse(bottom, QEvent::MouseMove, to);
    mouse(bottom, QEvent::MouseButtonRelease, to);
    EXPECT_EQ(c->modeRows().top()[0], CalcMode::accounting);
    EXPECT_EQ(c->modeRows().bottom()[acc], CalcMode::simple);
    EXPECT_EQ(top->labels()[0], "Accounting");
    EXPECT_EQ(top->selectedSegment(), 0);
    EXPECT_EQ(bottom->selectedSegment(), -1);
    EXPECT_EQ(c->mode(), CalcMode::accounting);
    EXPECT_EQ(world.defaults->object(ModeRows::topKey).toList().value(0), qlonglong(9));

    // A press moved by exactly the threshold is a click; beyond it, a drop on itself does nothing.
    const QPointF s = top->segmentRect(1).center();
    mouse(top, QEvent::MouseButtonPress, s);
    mouse(top, QEvent::MouseMove, s + QPointF(6, 0));
    mouse(top, QEvent::MouseButtonRelease, s + QPointF(6, 0));
    EXPECT_EQ(c->mode(), c->modeRows().top()[1]);
    const auto before = c->modeRows().top();
    mouse(top, QEvent::MouseButtonPress, s);
    mouse(top, QEvent::MouseMove, s + QPointF(7, 0));
    mouse(top, QEvent::MouseButtonRelease, s + QPointF(7, 0));
    EXPECT_EQ(c->modeRows().top(), before);
    // A drop outside both rows changes nothing.
    mouse(top, QEvent::MouseButtonPress, s);
    mouse(top, QEvent::MouseMove, s + QPointF(0, 300));
    mouse(top, QEvent::MouseButtonRelease, s + QPointF(0, 300));
    EXPECT_EQ(c->modeRows().top(), before);

    // A new window reads the swapped rows.
    Controller* d = open();
    EXPECT_EQ(d->segTop()->labels()[0], "Accounting");
}

// A mode the program shows is marked in its row like a chosen one, but the next start still
// opens the mode the user chose last.
TEST_F(CalculatorWindowTest, AModeShownByTheProgramIsMarkedAndNotRemembered) {
    Controller* c = open();
    const CalcMode chosen = ModeRows::restoreLastMode(*world.defaults);
    for (const CalcMode mode : {CalcMode::matrix, CalcMode::units, CalcMode::engineering}) {
        ASSERT_NE(mode, chosen);
        const auto slot = c->modeRows().slotOf(mode);
        ASSERT_TRUE(slot);
        c->showMode(mode);
        EXPECT_EQ(c->mode(), mode);
        EXPECT_EQ(c->segTop()->selectedSegment(), slot->row == 0 ? slot->index : -1) << int(mode);
        EXPECT_EQ(c->segBottom()->selectedSegment(), slot->row == 1 ? slot->index : -1) << int(mode);
        EXPECT_EQ(ModeRows::restoreLastMode(*world.defaults), chosen) << int(mode);
    }
}

TEST_F(CalculatorWindowTest, AnEmptyRowIgnoresClicks) {
    QVariantList all;
    for (int i = 0; i < 14; ++i)
        all.append(qlonglong(i));
    world.defaults->set(ModeRows::topKey, all);
    world.defaults->set(ModeRows::bottomKey, QVariantList{});
    Controller* c = open();
    EXPECT_EQ(c->segTop()->segmentCount(), 14);
    EXPECT_EQ(c->segBottom()->segmentCount(), 0);
    QTest::mouseClick(c->segBottom(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(c->mode(), CalcMode::simple);
    EXPECT_EQ(c->segTop()->selectedSegment(), 0);
}

// A mode's body, its keys and its leaving come from the builder registered for it.
TEST_F(CalculatorWindowTest, ModeBodiesComeFromTheBuilderTable) {
    int left = 0;
    QStringList keys;
    ModeBuilder colour;
    colour.build = [](Controller&, CalculatorWindowParts&, QWidget* body) {
        auto* label = new QLabel("colour");
        label->setObjectName("colourBody");
        body->layout()->addWidget(label);
    };
    colour.leave = [&](Controller&, CalculatorWindowParts&) { ++left; };
    colour.handleKey = [&](Controller&, CalculatorWindowParts&, QKeyEvent* e) {
        keys << e->text();
        return true;
    };
    colour.claimsKey = [](const QKeyEvent*) { return true; };
    modes.add(CalcMode::color, colour);

    Controller* c = open(CalcMode::color);
    EXPECT_NE(c->body()->findChild<QLabel*>("colourBody"), nullptr);
    EXPECT_EQ(c->keyGrid(), nullptr);
    type(c, {press(Qt::Key_5, "5")});
    EXPECT_EQ(keys, QStringList{"5"});
    EXPECT_EQ(partsOf(c).keypad.display(), "0");
    EXPECT_EQ(left, 0);

    switchTo(c, CalcMode::simple);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(c->body()->findChild<QLabel*>("colourBody"), nullptr);
    type(c, {press(Qt::Key_5, "5")});
    EXPECT_EQ(partsOf(c).keypad.display(), "5");
    EXPECT_EQ(keys.size(), 1);

    // A new table starts with the window's own modes only.
    const ModeBuilderTable fresh = ModeBuilderTable::withOwnModes();
    EXPECT_FALSE(fresh.contains(CalcMode::color));
    EXPECT_TRUE(fresh.contains(CalcMode::accounting));
}

// The mark of a mode's opening is stored before its builder runs and gone once it has built; a
// mark left by a process that died while building the restored mode makes the next window simple.
TEST_F(CalculatorWindowTest, AModeThatFailedToOpenIsNotRestored) {
    QVariant markWhileBuilding;
    ModeBuilder table;
    table.build = [&](Controller&, CalculatorWindowParts&, QWidget*) {
        markWhileBuilding = world.defaults->object(ModeRows::openingModeKey);
    };
    modes.add(CalcMode::table, table);

    Controller* c = open(CalcMode::table);
    EXPECT_EQ(markWhileBuilding, qlonglong(11));
    EXPECT_FALSE(world.defaults->object(ModeRows::openingModeKey).isValid());
    EXPECT_EQ(world.defaults->object(ModeRows::lastModeKey), qlonglong(11));
    closeAll();

    // Built fine last time: restored.
    c = open();
    EXPECT_EQ(c->mode(), CalcMode::table);
    closeAll();

    // The process ended inside the builder: the mark is still stored.
    world.defaults->set(ModeRows::openingModeKey, qlonglong(11));
    markWhileBuilding = QVariant();
    c = open();
    EXPECT_EQ(c->mode(), CalcMode::simple);
    EXPECT_NE(c->keyGrid(), nullptr);
    EXPECT_FALSE(markWhileBuilding.isValid()) << "the failed mode was built again";
    EXPECT_EQ(world.defaults->object(ModeRows::lastModeKey), qlonglong(0));
    EXPECT_FALSE(world.defaults->object(ModeRows::openingModeKey).isValid());
    closeAll();

    // And the start after that one stays simple too.
    c = open();
    EXPECT_EQ(c->mode(), CalcMode::simple);
}

TEST_F(CalculatorWindowTest, ModesOfLaterIssuesShowAnEmptyBody) {
    Controller* c = open(CalcMode::units);
    EXPECT_EQ(c->keyGrid(), nullptr);
    EXPECT_TRUE(c->body()->findChildren<QAbstractButton*>().isEmpty());
    type(c, {press(Qt::Key_5, "5")});
    EXPECT_EQ(partsOf(c).keypad.display(), "0") << "the key monitor passes keys in other modes";
}

TEST_F(CalculatorWindowTest, ThemeCycleReskinsEveryWindow) {
    Controller* a = open();
    Controller* b = open();
    auto zoneColor = [](Controller* c) {
        return c->window()->findChild<CalcSkinnedView*>("modeZone")->layer.background;
    };
    auto keyColor = [](Controller* c) {
        return static_cast<CalcSkinnedButton*>(key(c, "7"))->layer.background;
    };
    EXPECT_EQ(a->skinToggleButton()->property("symbolName"), "circle.lefthalf.filled");
    EXPECT_EQ(a->skinToggleButton()->toolTip(), "Theme: as in system");

    QTest::mouseClick(a->skinToggleButton(), Qt::LeftButton);
    EXPECT_EQ(settings.calculatorTheme(), CalcTheme::light);
    EXPECT_EQ(world.defaults->object("calculatorTheme"), "light");
    for (Controller* c : {a, b}) {
        EXPECT_EQ(c->skinToggleButton()->property("symbolName"), "sun.max.fill");
        EXPECT_EQ(c->skinToggleButton()->toolTip(), "Theme: light");
        EXPECT_EQ(zoneColor(c), QColor::fromRgbF(0.89, 0.89, 0.89, 1));
        EXPECT_EQ(keyColor(c), QColor::fromRgbF(1, 1, 1, 1));
    }
    QTest::mouseClick(b->skinToggleButton(), Qt::LeftButton);
    for (Controller* c : {a, b}) {
        EXPECT_EQ(c->skinToggleButton()->property("symbolName"), "moon.fill");
        EXPECT_EQ(c->skinToggleButton()->toolTip(), "Theme: dark");
        EXPECT_EQ(zoneColor(c), QColor::fromRgbF(0.10, 0.10, 0.10, 1));
        EXPECT_EQ(keyColor(c), QColor::fromRgbF(0.20, 0.20, 0.20, 1));
    }
    // Under the system theme a switch of the system's appearance re-skins 0.2 s after it arrives.
    QTest::mouseClick(a->skinToggleButton(), Qt::LeftButton);
    EXPECT_EQ(a->skinToggleButton()->property("symbolName"), "circle.lefthalf.filled");
    EXPECT_EQ(zoneColor(a), QColor::fromRgbF(0.89, 0.89, 0.89, 1));
    world.defaults->setValue(platform::Defaults::globalDomain, "AppleInterfaceStyle", QString("Dark"));
    world.distributed->post("AppleInterfaceThemeChangedNotification", {}, {});
    scheduler().advance(0.19);
    EXPECT_EQ(zoneColor(a), QColor::fromRgbF(0.89, 0.89, 0.89, 1));
    scheduler().advance(0.02);
    EXPECT_EQ(zoneColor(a), QColor::fromRgbF(0.10, 0.10, 0.10, 1));
    EXPECT_EQ(zoneColor(b), QColor::fromRgbF(0.10, 0.10, 0.10, 1));
    // A new window takes the stored theme.
    settings.setCalculatorTheme(CalcTheme::light);
    Controller* c = open();
    EXPECT_EQ(zoneColor(c), QColor::fromRgbF(0.89, 0.89, 0.89, 1));
}

TEST_F(CalculatorWindowTest, SuiteLaunchesTheStandaloneCalculatorOrOpensOneItself) {
    CalculatorWindowLauncher suiteLauncher(calculatorWindows());
    CalculatorLauncher& launcher = suiteLauncher;
    QTemporaryDir dir;
    world.bundle->set(dir.filePath("Tovrika.app"), QVariantMap{});
    QDir().mkpath(dir.filePath("Ostrevan Calculator.app"));
    launcher.openOrFocus();
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    EXPECT_EQ(world.workspace->openedApplications[0].bundlePath, dir.filePath("Ostrevan Calculator.app"));
    EXPECT_TRUE(calculatorWindows().controllers().empty());

    // A launch that fails is logged and answered with a window of our own.
    world.workspace->launchSucceeds = false;
    launcher.openOrFocus();
    EXPECT_EQ(calculatorWindows().controllers().size(), 1u);
    EXPECT_TRUE(log().contains("could not launch"));

    // The stand-alone calculator never launches itself.
    calculatorWindows().standalone = true;
    world.workspace->launchSucceeds = true;
    const auto launches = world.workspace->openedApplications.size();
    launcher.openOrFocus();
    EXPECT_EQ(world.workspace->openedApplications.size(), launches);
    EXPECT_EQ(calculatorWindows().controllers().size(), 1u) << "the open window is fronted";
}

// The taskbar of the running suite, answering one tray button's rectangle.
TEST_F(CalculatorWindowTest, NewWindowsStandAboveTheTaskbarsCalculatorButton) {
    const auto& screens = platform::service<platform::Screens>();
    const QRect screen = screens.primary()->visibleFrame.toRect();
    Controller* plain = open();
    const int width = plain->window()->width();
    EXPECT_EQ(plain->window()->geometry().center().x(), screen.center().x()) << "no taskbar: centred";
    closeAll();

    // A button right of the centre: the window is centred on it (it still fits on the screen).
    const double buttonMid = screen.center().x() + 40;
    auto taskbar = std::make_shared<test::RecordingTaskbarControl>();
    taskbar->trayButtons.insert("shortcut:calculator", QRectF(buttonMid - 20, 1050, 40, 30));
    calculatorWindows().setTaskbar(*taskbar);
    Controller* anchored = open();
    EXPECT_EQ(taskbar->log->calls, QStringList{"trayButtonScreenRect(shortcut:calculator)"});
    EXPECT_EQ(anchored->window()->geometry().x(), int(buttonMid - width / 2.0));
    EXPECT_EQ(anchored->window()->geometry().bottom(), screen.bottom() - 8)
        << "as low as the visible frame allows, over the bar";
    closeAll();

    // The stand-alone calculator does not ask the taskbar.
    calculatorWindows().standalone = true;
    Controller* centred = open();
    EXPECT_EQ(taskbar->log->calls.size(), 1);
    EXPECT_EQ(centred->window()->geometry().center().x(), screen.center().x());
}

// The suite hands the tray button to the stand-alone calculator it launches; that calculator's
// first window stands above the button, on the button's screen.
TEST_F(CalculatorWindowTest, TheLaunchedCalculatorStandsAboveTheButtonItWasLaunchedFrom) {
    auto taskbar = std::make_shared<test::RecordingTaskbarControl>();
    taskbar->trayButtons.insert("shortcut:calculator", QRectF(1500, 1048, 40, 30));
    calculatorWindows().setTaskbar(*taskbar);
    QTemporaryDir dir;
    world.bundle->set(dir.filePath("Tovrika.app"), QVariantMap{});
    QDir().mkpath(dir.filePath("Ostrevan Calculator.app"));
    CalculatorWindowLauncher launcher(calculatorWindows());
    launcher.openOrFocus();
    ASSERT_EQ(world.workspace->openedApplications.size(), 1);
    const QStringList arguments = world.workspace->openedApplications[0].arguments;
    EXPECT_EQ(arguments, QStringList{"--tray-button=1500,1048,40,30"});
    EXPECT_EQ(CalculatorWindowLauncher::trayButtonFromArguments(arguments), QRectF(1500, 1048, 40, 30));
    for (const char* bad : {"--tray-button=1,2,3", "--tray-button=a,2,3,4", "--tray-button=1,2,0,4",
                            "--tray-button=1,2,3,inf", "--tray-button=1,2,3,nan", "--tray-button="})
        EXPECT_EQ(CalculatorWindowLauncher::trayButtonFromArguments({"calc", bad}), std::nullopt) << bad;

    // A second screen right of the main one, the bar with the button on it.
    auto* sim = dynamic_cast<platform::sim::SimScreens*>(&platform::service<platform::Screens>());
    ASSERT_NE(sim, nullptr);
    const platform::Screen main = sim->screens().first();
    platform::Screen second = main;
    second.name = "second";
    second.frame.translate(main.frame.width(), 0);
    second.visibleFrame.translate(main.frame.width(), 0);
    sim->setScreens({main, second});
    const QRectF button(second.frame.x() + 700, second.visibleFrame.bottom() - 32, 40, 30);
    calculatorWindows().standalone = true;
    calculatorWindows().launchedFromTrayButton = CalculatorWindowLauncher::trayButtonFromArguments(
        {"calc", CalculatorWindowLauncher::trayButtonArgument(button)});
    Controller* first = open();
    const QRectF frame(first->window()->geometry());
    EXPECT_NEAR(frame.center().x(), button.center().x(), 1);
    EXPECT_NEAR(frame.bottom(), button.top() - 8, 1) << "8 points above the button";
    EXPECT_TRUE(second.visibleFrame.contains(frame));
    // The next window is centred as the stand-alone calculator's windows are.
    Controller* next = open();
    const QRectF centred(next->window()->geometry());
    EXPECT_TRUE(main.visibleFrame.contains(centred.center()));
}

// A second screen left of the primary one, whose top is lower than the desktop's.
TEST_F(CalculatorWindowTest, WindowsOpenOnAPrimaryScreenAwayFromTheDesktopOrigin) {
    auto* sim = dynamic_cast<platform::sim::SimScreens*>(&platform::service<platform::Screens>());
    ASSERT_NE(sim, nullptr);
    platform::Screen primary = sim->screens().first();
    primary.frame = QRectF(1280, 200, 1920, 1080);
    primary.visibleFrame = QRectF(1280, 200, 1920, 1040);
    platform::Screen left = primary;
    left.name = "left";
    left.frame = left.visibleFrame = QRectF(0, 0, 1280, 1024);
    sim->setScreens({primary, left});
    const QRect visible = primary.visibleFrame.toRect();

    calculatorWindows().standalone = true;
    EXPECT_EQ(open()->window()->geometry().center(), visible.center());
    closeAll();

    calculatorWindows().standalone = false;
    auto taskbar = std::make_shared<test::RecordingTaskbarControl>();
    const QRectF button(primary.frame.x() + 700, primary.frame.bottom() - 35, 40, 30);
    taskbar->trayButtons.insert("shortcut:calculator", button);
    calculatorWindows().setTaskbar(*taskbar);
    const QRect anchored = open()->window()->geometry();
    EXPECT_NEAR(anchored.center().x(), button.center().x(), 1);
    EXPECT_EQ(anchored.bottom(), visible.bottom() - 8) << "over the bar, inside the visible frame";
    const QRect cascaded = open()->window()->geometry();
    EXPECT_EQ(cascaded.x(), anchored.x() + 24);
    EXPECT_EQ(cascaded.y() + cascaded.height(), int(button.top()) - 8 - 24) << "cascades up from the button";
}

TEST_F(CalculatorWindowTest, EachWindowShowsTheRolesMenusInABarOfItsOwn) {
    Controller* early = open();
    EXPECT_TRUE(early->window()->menuBar()->actions().isEmpty()) << "no menus installed yet";
    int closed = 0;
    mainMenu.install({{QString("Window"),
                       "windowMenu",
                       {MainMenu::Item{"Close", QKeySequence(Qt::CTRL | Qt::Key_W),
                                       [&closed](QWidget*) { ++closed; }, "performClose"}}}});
    Controller* a = open();
    Controller* b = open();
    for (Controller* c : {early, a, b}) {
        QMenuBar* bar = c->window()->menuBar();
        ASSERT_EQ(bar->actions().size(), 1);
        EXPECT_EQ(bar->actions()[0]->text(), "Window");
        EXPECT_FALSE(bar->isNativeMenuBar()) << "the bar stays in the window";
    }
    EXPECT_NE(a->window()->menuBar(), b->window()->menuBar());
    b->window()->menuBar()->findChild<QAction*>("performClose")->trigger();
    EXPECT_EQ(closed, 1);
}

TEST_F(CalculatorWindowTest, GraphKeyOpensAGraphWindowWhenThereAreAny) {
    CalculatorWindows withoutGraphs(test::calculatorServices(mainMenu), settings, modes);
    Controller* lone = openWindow(withoutGraphs);
    switchTo(lone, CalcMode::engineering);
    click(lone, "ƒ(x)↗"); // no graph windows in this program: nothing happens
    EXPECT_TRUE(graphs.expressions.isEmpty());
    Controller* c = open(CalcMode::engineering);
    click(c, "ƒ(x)↗");
    EXPECT_EQ(graphs.expressions, QStringList{"sin(x)"});
}

TEST_F(CalculatorWindowTest, OpenOrFocusFrontsTheNewestWindowAndClosingLeavesTheList) {
    Controller* a = open();
    Controller* b = open();
    calculatorWindows().openOrFocus();
    EXPECT_EQ(calculatorWindows().controllers().size(), 2u);
    EXPECT_EQ(calculatorWindows().controllers().back(), b);
    a->window()->close();
    EXPECT_EQ(calculatorWindows().controllers(), std::vector<Controller*>{b});
    b->newWindowForTab();
    EXPECT_EQ(calculatorWindows().controllers().size(), 2u);
}

// Each list is its own: a second one neither sees nor fronts the first one's windows, and
// closes what it still holds when it goes.
TEST_F(CalculatorWindowTest, AWindowListClosesTheWindowsItStillHoldsWhenItGoes) {
    Controller* outside = open();
    QPointer<Controller> first, second;
    QPointer<QMainWindow> firstWindow;
    {
        CalculatorWindows own(test::calculatorServices(mainMenu), settings, modes);
        first = openWindow(own);
        firstWindow = first->window();
        second = openWindow(own);
        EXPECT_EQ(&first->windows(), &own);
        EXPECT_EQ(own.controllers(), (std::vector<Controller*>{first, second}));
        second->window()->close();
        EXPECT_EQ(own.controllers(), std::vector<Controller*>{first});
        EXPECT_EQ(calculatorWindows().controllers(), std::vector<Controller*>{outside});
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(firstWindow.isNull());
    QTRY_VERIFY(second.isNull()); // the closed one goes through the event loop
    EXPECT_EQ(calculatorWindows().controllers(), std::vector<Controller*>{outside});
    EXPECT_TRUE(outside->window()->isVisible());
}

TEST_F(CalculatorWindowTest, StandaloneDelegateOpensCentredWindowsWithItsMenu) {
    CalculatorAppDelegate delegate(calculatorWindows());
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(calculatorWindows().standalone);
    ASSERT_EQ(calculatorWindows().controllers().size(), 1u);
    Controller* first = calculatorWindows().controllers().front();
    // Centred in the visible frame of the primary screen.
    const auto& screens = tovrika::platform::service<tovrika::platform::Screens>();
    const QRect screen = screens.primary()->visibleFrame.toRect();
    EXPECT_EQ(first->window()->geometry().center(), screen.center());

    QStringList menus, items;
    QAction* newWindow = nullptr;
    QAction* hideOthers = nullptr;
    for (QAction* m : first->window()->menuBar()->actions()) {
        menus << m->text();
        if (m->menu())
            for (QAction* item : m->menu()->actions()) {
                if (!item->isSeparator()) items << item->text();
                if (item->text() == "New Window") newWindow = item;
                if (item->text() == "Hide Others") hideOthers = item;
            }
    }
    EXPECT_EQ(menus, QStringList({"Ostrevan Calculator", "File", "Edit"}));
    EXPECT_EQ(items, QStringList({"About Ostrevan Calculator", "Hide", "Hide Others", "Show All",
                                  "Quit Ostrevan Calculator", "New Window", "Close", "Undo", "Redo", "Cut",
                                  "Copy", "Paste", "Select All"}));
    platform::RunningApplication other;
    other.pid = 777;
    other.name = "Other";
    world.workspace->launch(other);
    ASSERT_NE(hideOthers, nullptr);
    hideOthers->trigger();
    EXPECT_TRUE(world.workspace->find(777)->hidden);
    ASSERT_NE(newWindow, nullptr);
    EXPECT_EQ(newWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    newWindow->trigger();
    ASSERT_EQ(calculatorWindows().controllers().size(), 2u);
    EXPECT_EQ(calculatorWindows().controllers()[1]->window()->pos(), first->window()->pos() + QPoint(24, 24));

    EXPECT_TRUE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    closeAll();
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(calculatorWindows().controllers().size(), 1u) << "reopening without a window opens one";
}

// One calculator per session: the first start takes the name and answers a later start by
// fronting its window (or opening one); a later start hands over and ends, unless the owner does
// not answer, when it runs on its own.
TEST_F(CalculatorWindowTest, ALaterStartHandsOverToTheCalculatorHoldingTheName) {
    world.instances->pid = 100;
    EXPECT_FALSE(CalculatorAppDelegate::handOverToRunningInstance(calculatorWindows()))
        << "the first start runs";
    ASSERT_EQ(world.instances->owners.size(), 1);
    const QString name = world.instances->owners.firstKey();
    EXPECT_EQ(world.instances->owners.value(name), 100);
    ASSERT_TRUE(calculatorWindows().controllers().empty());

    world.instances->pid = 200; // a second start
    EXPECT_TRUE(CalculatorAppDelegate::handOverToRunningInstance(calculatorWindows()));
    EXPECT_EQ(world.instances->owners.value(name), 100) << "the name stays with the first";
    EXPECT_EQ(calculatorWindows().controllers().size(), 1u) << "the owner opened a window as reopening does";
    EXPECT_TRUE(CalculatorAppDelegate::handOverToRunningInstance(calculatorWindows()));
    EXPECT_EQ(calculatorWindows().controllers().size(), 1u) << "then it fronts that window";

    world.instances->activators.remove(name); // an owner that does not answer
    EXPECT_FALSE(CalculatorAppDelegate::handOverToRunningInstance(calculatorWindows()));
    EXPECT_TRUE(world.log->lines().join('\n').contains("did not answer"));
}

// Renders each keypad in both themes; the keys carry the theme's key colour. With
// TOVRIKA_SCREENSHOT_DIR set the images are kept there.
TEST_F(CalculatorWindowTest, KeypadsRenderInLightAndDarkThemes) {
    const QString dir = qEnvironmentVariable("TOVRIKA_SCREENSHOT_DIR");
    for (CalcTheme theme : {CalcTheme::light, CalcTheme::dark}) {
        settings.setCalculatorTheme(theme);
        for (CalcMode mode : {CalcMode::simple, CalcMode::engineering, CalcMode::accounting}) {
            Controller* c = open(mode);
            click(c, "1 2 × 5 = M+ 1 2 3 4 5 6 7 . 8 9");
            QApplication::processEvents();
            const QImage image = c->window()->grab().toImage();
            QAbstractButton* seven = key(c, "7");
            const QPoint probe = seven->mapTo(c->window(), QPoint(5, seven->height() / 2));
            const QColor pixel = image.pixelColor(probe * image.devicePixelRatio());
            EXPECT_EQ(pixel.red(), theme == CalcTheme::light ? 255 : 51) << int(mode);
            if (!dir.isEmpty())
                image.save(QString("%1/%2-%3.png").arg(dir, calcModeTitle(mode), calcThemeRawValue(theme)));
            c->window()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A mode title cut to fit its segment shows whole as the segment's tooltip; a whole one shows none.
TEST(DraggableSegmentedControlTips, ACutTitleShowsWholeOnHover) {
    DraggableSegmentedControl row;
    const QString longTitle = QString(40, QLatin1Char('W'));
    row.setLabels({longTitle, "A"});
    row.resize(200, 24);
    row.show();
    const auto tipAt = [&row](int index) {
        const QPoint at = row.segmentRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, row.mapToGlobal(at));
        QApplication::sendEvent(&row, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(1), QString());
    EXPECT_EQ(tipAt(0), longTitle);
    QToolTip::hideText();
}

// A key whose label is wider than the key draws it smaller instead of cutting both ends off.
TEST(CalcSkinnedButtonTitles, ALongLabelShrinksToTheKey) {
    CalcSkinnedButton key;
    key.resize(70, 40);
    key.setText("7");
    EXPECT_EQ(key.titleFont().pointSizeF(), 17);
    for (const char* label : {"Наценка", "MMMMMM"}) {
        key.setText(QString::fromUtf8(label));
        const QFont f = key.titleFont();
        EXPECT_LT(f.pointSizeF(), 17) << label;
        EXPECT_LE(QFontMetricsF(f).horizontalAdvance(key.text()), key.width() - 4) << label;
    }
}
