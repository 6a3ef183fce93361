// Offscreen widget tests of the units and dates modes of the calculator window.
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "ui/ScaledHostView.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

class ConverterBodiesTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        calculatorWindows().standalone = false;
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }
    Controller* open(CalcMode mode) {
        Controller* c = calculatorWindows().openNew();
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
        EXPECT_EQ(c->mode(), mode);
        return c;
    }
    template <typename T> static T* find(Controller* c, const char* name) {
        T* w = c->body()->findChild<T*>(QString::fromLatin1(name));
        // The calendars live in scaled hosts, outside the widget tree.
        for (auto* host : c->body()->findChildren<ScaledHostView*>())
            if (!w && host->child() && host->child()->objectName() == QLatin1String(name))
                w = qobject_cast<T*>(host->child());
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Shows the day's month and clicks the day's cell.
    static void pickDay(QCalendarWidget* calendar, const QDate& day) {
        calendar->setSelectedDate(day);
        auto* view = calendar->findChild<QTableView*>("qt_calendar_calendarview");
        ASSERT_NE(view, nullptr);
        const QRect cell = view->visualRect(view->currentIndex());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void retype(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

} // namespace

TEST_F(ConverterBodiesTest, UnitsFirstDisplayAndLiveConversion) {
    Controller* c = open(CalcMode::units);
    auto* category = find<QComboBox>(c, "unitCatPopup");
    auto* from = find<QComboBox>(c, "unitFromPopup");
    auto* to = find<QComboBox>(c, "unitToPopup");
    auto* input = find<QLineEdit>(c, "unitInput");
    auto* result = find<QLabel>(c, "unitResult");
    auto* si = find<QLabel>(c, "unitSILabel");
    ASSERT_TRUE(category && from && to && input && result && si);
    EXPECT_EQ(category->count(), 23);
    EXPECT_EQ(category->currentText(), "Length");
    EXPECT_EQ(from->currentText(), "nm — nanometre");
    EXPECT_EQ(to->currentText(), "µm — micrometre");
    EXPECT_EQ(input->text(), "1");
    EXPECT_EQ(result->text(), "0.001");
    EXPECT_EQ(si->text(), "SI: 1e-09 m");

    // Every keystroke converts.
    retype(input, "1,5");
    EXPECT_EQ(result->text(), "0.0015");
    EXPECT_EQ(si->text(), "SI: 1.5e-09 m");
    to->setCurrentIndex(0);
    EXPECT_EQ(result->text(), "1.5");
    retype(input, "1 000");
    EXPECT_EQ(result->text(), "Not a number");
    EXPECT_EQ(si->text(), "");

    // A new category lists its units, To on its second, and converts the current input.
    retype(input, "100");
    category->setCurrentIndex(category->findText("Temperature"));
    EXPECT_EQ(items(from), QStringList({"°C — degree Celsius", "°F — degree Fahrenheit", "K — kelvin"}));
    EXPECT_EQ(from->currentIndex(), 0);
    EXPECT_EQ(to->currentIndex(), 1);
    EXPECT_EQ(result->text(), "212");
    EXPECT_EQ(si->text(), "SI: 373.15 K");

    category->setCurrentIndex(category->findText("Data"));
    from->setCurrentIndex(from->findText("TB — tebibyte (1024 GB)"));
    to->setCurrentIndex(to->findText("GB — gibibyte (1024 MB)"));
    retype(input, "1");
    EXPECT_EQ(result->text(), "1024");

    category->setCurrentIndex(category->findText("Action"));
    EXPECT_TRUE(items(from).contains("h — Planck constant"));
}

TEST_F(ConverterBodiesTest, UnitsStartAfreshEachTime) {
    Controller* c = open(CalcMode::units);
    find<QComboBox>(c, "unitCatPopup")->setCurrentIndex(4);
    retype(find<QLineEdit>(c, "unitInput"), "7");
    c->showMode(CalcMode::simple);
    c->showMode(CalcMode::units);
    EXPECT_EQ(find<QComboBox>(c, "unitCatPopup")->currentIndex(), 0);
    EXPECT_EQ(find<QLabel>(c, "unitResult")->text(), "0.001");
}

TEST_F(ConverterBodiesTest, DatesDifference) {
    Controller* c = open(CalcMode::dates);
    auto* from = find<QDateTimeEdit>(c, "diffFrom");
    auto* to = find<QDateTimeEdit>(c, "diffTo");
    auto* result = find<QLabel>(c, "diffResult");
    ASSERT_TRUE(from && to && result);
    EXPECT_EQ(result->text(),
              "Total: 1 days\n0 weeks 1 days\n0 y 0 mo 1 d 0 h 0 min\nIn hours: 24   In minutes: 1440");

    from->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    to->setDateTime(QDateTime(QDate(2024, 3, 15), QTime(12, 30)));
    EXPECT_EQ(
        result->text(),
        "Total: 74 days\n10 weeks 4 days\n0 y 2 mo 14 d 2 h 30 min\nIn hours: 1778   In minutes: 106710");

    // A day picked with "To" selected changes only To's date, keeping its hour and minute.
    to->setDateTime(QDateTime(QDate(2024, 3, 15), QTime(12, 30, 40)));
    QTest::mouseClick(find<QAbstractButton>(c, "diffCalendarTarget1"), Qt::LeftButton);
    auto* calendar = find<QCalendarWidget>(c, "diffCalendar");
    pickDay(calendar, QDate(2024, 2, 1));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2024, 2, 1), QTime(12, 30)));
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0)));
    EXPECT_TRUE(result->text().startsWith("Total: 31 days\n"));
}

TEST_F(ConverterBodiesTest, DatesAddition) {
    Controller* c = open(CalcMode::dates);
    QTest::mouseClick(find<QAbstractButton>(c, "dateSubSeg1"), Qt::LeftButton);
    auto* start = find<QDateTimeEdit>(c, "addStart");
    auto* op = find<QComboBox>(c, "addOpPopup");
    auto* value = find<QLineEdit>(c, "addValueField");
    auto* unit = find<QComboBox>(c, "addUnitPopup");
    auto* result = find<QLabel>(c, "addResult");
    auto* calendar = find<QCalendarWidget>(c, "addCalendar");
    ASSERT_TRUE(start && op && value && unit && result && calendar);
    EXPECT_EQ(items(op), QStringList({"+", "−"}));
    EXPECT_EQ(value->text(), "1");
    EXPECT_EQ(unit->currentText(), "days");
    EXPECT_EQ(c->body()->findChild<QDateTimeEdit*>("diffFrom"), nullptr);

    start->setDateTime(QDateTime(QDate(2024, 1, 31), QTime(12, 30, 45)));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 1, 31));
    EXPECT_EQ(result->text(), "= Thursday, 1 February 2024, 12:30");
    unit->setCurrentIndex(5);
    EXPECT_EQ(result->text(), "= Thursday, 29 February 2024, 12:30");
    op->setCurrentIndex(1);
    EXPECT_EQ(result->text(), "= Sunday, 31 December 2023, 12:30");
    retype(value, "-3");
    EXPECT_EQ(result->text(), "= Tuesday, 30 April 2024, 12:30");
    retype(value, "1.5");
    EXPECT_EQ(result->text(), "Not a whole number");
    retype(value, "");
    EXPECT_EQ(result->text(), "");

    // A picked day keeps the start's hour, minute and second.
    pickDay(calendar, QDate(2024, 7, 4));
    EXPECT_EQ(start->dateTime(), QDateTime(QDate(2024, 7, 4), QTime(12, 30, 45)));

    // Back to the difference and again: the add view starts afresh.
    QTest::mouseClick(find<QAbstractButton>(c, "dateSubSeg0"), Qt::LeftButton);
    EXPECT_NE(find<QDateTimeEdit>(c, "diffFrom"), nullptr);
    QTest::mouseClick(find<QAbstractButton>(c, "dateSubSeg1"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>(c, "addValueField")->text(), "1");
    EXPECT_EQ(find<QComboBox>(c, "addUnitPopup")->currentText(), "days");
}
