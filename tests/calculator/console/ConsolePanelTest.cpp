// The console mode in a calculator window: the panel's controls, submitting from the input line,
// the history keys, a mode switch and a skin change.
#include "calculator/console/ConsolePanel.h"
#include "calculator/console/ConsoleModes.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ModeBuilderTable.h"
#include "support/SimFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::consolerich;
using Controller = CalculatorWindowController;

namespace {

class ConsolePanelTest : public test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        Controller::standalone = false;
        saved = Controller::dialogs();
        Controller::dialogs().beep = [this] { ++beeps; };
        registerConsoleModes(ModeBuilderTable::shared());
        window = Controller::openNew();
        show(CalcMode::console);
    }
    void TearDown() override {
        const auto list = Controller::openControllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Controller::dialogs() = saved;
        SimFixture::TearDown();
    }
    void show(CalcMode mode) {
        window->mode = mode;
        window->rebuildBody();
    }
    ConsoleController& console() { return ConsoleController::of(*window); }
    QLineEdit* input() { return window->body()->findChild<QLineEdit*>(QStringLiteral("consoleInput")); }
    void submit(const QString& line) {
        input()->setText(line);
        QTest::keyClick(input(), Qt::Key_Return);
    }
    int blockCount() { return int(runs(console().workspace.document, BlockUnit).size()); }

    Controller::Dialogs saved;
    Controller* window = nullptr;
    int beeps = 0;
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
    EXPECT_EQ(window->consoleEvaluator.vars.value("b"), 25); // the window's own interpreter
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
    EXPECT_EQ(window->consoleEvaluator.vars.value("b"), 25);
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
    EXPECT_EQ(window->consoleEvaluator.vars.value("b"), 6);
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
    EXPECT_EQ(window->consoleEvaluator.vars.value("ans"), 6);
}

TEST_F(ConsolePanelTest, TheResetButtonClearsEverythingForTheNextWindowToo) {
    submit(QStringLiteral("a = 4"));
    auto* reset = window->body()->findChild<QAbstractButton*>(QStringLiteral("consoleClearProject"));
    ASSERT_NE(reset, nullptr);
    reset->click();
    EXPECT_EQ(capture(console().workspace.document).text, QStringLiteral("— project cleared —\n"));
    Controller* second = Controller::openNew();
    second->mode = CalcMode::console;
    second->rebuildBody();
    EXPECT_EQ(capture(ConsoleController::of(*second).workspace.document).text,
              QStringLiteral("— project cleared —\n"));
    EXPECT_FALSE(second->consoleEvaluator.vars.contains("a"));
}
