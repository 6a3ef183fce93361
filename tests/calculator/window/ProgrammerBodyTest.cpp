// Offscreen widget tests of the programmer mode of the calculator window.
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DraggableSegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

class ProgrammerBodyTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        calculatorWindows().standalone = false;
        dialogs().beep = [this] { ++beeps; };
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }
    void show(Controller* c, CalcMode mode) {
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
        EXPECT_EQ(c->mode(), mode);
    }
    Controller* open() {
        Controller* c = calculatorWindows().openNew();
        show(c, CalcMode::programmer);
        return c;
    }
    template <typename T> static T* find(Controller* c, const QString& name) {
        T* w = c->body()->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void click(Controller* c, const QString& keys) {
        for (const QString& k : keys.split(' ', Qt::SkipEmptyParts))
            if (auto* b = find<QAbstractButton>(c, k)) b->click();
    }
    static void base(Controller* c, const QString& title) {
        for (auto* b : c->body()->findChildren<QAbstractButton*>())
            if (b->text() == title && b->isCheckable()) b->click();
    }
    static QString label(Controller* c, const char* name) {
        auto* l = find<QLabel>(c, QString::fromLatin1(name));
        return l ? l->text() : QString();
    }
    int beeps = 0;
};

} // namespace

TEST_F(ProgrammerBodyTest, KeysRowsAndBaseSwitch) {
    Controller* c = open();
    EXPECT_EQ(c->body()->findChildren<QAbstractButton*>().size(), 30 + 4);
    EXPECT_EQ(find<QLineEdit>(c, "progFormulaField")->placeholderText(),
              "e.g. FF & 0F \u00B7 1<<8 \u00B7 0xFF+10");
    click(c, "2 5 5");
    EXPECT_EQ(c->displayField()->text(), "255");
    EXPECT_EQ(label(c, "progHexLabel"), "FF");
    EXPECT_EQ(label(c, "progBinLabel"), "1111 1111");
    EXPECT_EQ(label(c, "progOctLabel"), "377");
    base(c, "HEX");
    EXPECT_EQ(c->displayField()->text(), "FF");
    EXPECT_TRUE(find<QAbstractButton>(c, "F")->isEnabled());
    click(c, "\u00D7 2");
    EXPECT_EQ(find<QLineEdit>(c, "progFormulaField")->text(), "FF * 2");
    base(c, "BIN");
    EXPECT_EQ(find<QLineEdit>(c, "progFormulaField")->text(), "1111 1111 * 10");
    for (const char* key : {"2", "9", "A", "F"}) {
        auto* b = find<QAbstractButton>(c, QString::fromLatin1(key));
        EXPECT_FALSE(b->isEnabled()) << key;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.3);
    }
    EXPECT_TRUE(find<QAbstractButton>(c, "1")->isEnabled());
    click(c, "=");
    EXPECT_EQ(label(c, "progDecLabel"), "510");
    click(c, "AC NOT");
    EXPECT_EQ(label(c, "progDecLabel"), "-1");
    EXPECT_EQ(label(c, "progHexLabel"), "FFFF FFFF FFFF FFFF");
}

TEST_F(ProgrammerBodyTest, StateSurvivesModeSwitches) {
    Controller* c = open();
    base(c, "OCT");
    click(c, "1 7 +");
    show(c, CalcMode::simple);
    show(c, CalcMode::programmer);
    EXPECT_EQ(c->displayField()->text(), "17");
    EXPECT_EQ(find<QLineEdit>(c, "progFormulaField")->text(), "17 +");
    click(c, "1 =");
    EXPECT_EQ(label(c, "progDecLabel"), "16");
}

TEST_F(ProgrammerBodyTest, FormulaFieldAndRefusals) {
    Controller* c = open();
    auto* field = find<QLineEdit>(c, "progFormulaField");
    field->setText("2+3*4");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(c->displayField()->text(), "14");
    EXPECT_EQ(field->text(), "2+3*4");
    field->setText("5/0");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(c->displayField()->text(), "14");
    // The keys refuse what the formula refuses.
    field->clear();
    click(c, "AC 5 \u00F7 0 =");
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(field->text(), "5 / 0");
    // A negative result mirrored in base 16 evaluates back.
    click(c, "AC 0 \u2212 2 =");
    base(c, "HEX");
    EXPECT_EQ(c->displayField()->text(), "FFFF FFFF FFFF FFFE");
    EXPECT_EQ(field->text(), "-2");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(label(c, "progDecLabel"), "-2");
    click(c, "AC");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(c->displayField()->text(), "0");
}

TEST_F(ProgrammerBodyTest, KeyboardWithoutFocusedField) {
    Controller* c = open();
    int copies = 0;
    auto* copy = new QAction(c->window());
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    c->window()->addAction(copy);
    c->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c->window()));
    c->window()->setFocus();
    base(c, "HEX");
    QTest::keyClicks(c->window(), "1f");
    EXPECT_EQ(c->displayField()->text(), "1F");
    QTest::keyClick(c->window(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies, 1) << "Copy goes on to the menus";
    EXPECT_EQ(c->displayField()->text(), "1F");
    QTest::keyClick(c->window(), Qt::Key_Plus);
    QTest::keyClick(c->window(), Qt::Key_2);
    QTest::keyClick(c->window(), Qt::Key_Return);
    EXPECT_EQ(c->displayField()->text(), "21");
    QTest::keyClick(c->window(), Qt::Key_Backspace);
    EXPECT_EQ(c->displayField()->text(), "21") << "nothing after a result";
    QTest::keyClick(c->window(), Qt::Key_Escape);
    EXPECT_EQ(c->displayField()->text(), "0");
    // A Cyrillic letter on the C key is no digit and goes on.
    QKeyEvent es(QEvent::KeyPress, 0x0421, Qt::NoModifier, QStringLiteral("\u0441"));
    es.setAccepted(false);
    QCoreApplication::sendEvent(c->window(), &es);
    EXPECT_EQ(c->displayField()->text(), "0");
    QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(c->window(), &seven);
    EXPECT_EQ(c->displayField()->text(), "7");
}
