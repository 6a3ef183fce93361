// The date calculator's arithmetic against python-dateutil in two zones with daylight-saving
// changes (tools/make_date_reference.py), and the texts it shows.
#include "calculator/window/DateCalculator.h"

#include "support/TableTranslator.h"

#include <gtest/gtest.h>
#include <limits>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;

namespace {

struct DifferenceRow {
    const char* zone;
    const char* from;
    const char* to;
    qint64 years, months, days, hours, minutes, totalDays, totalHours, totalMinutes;
};

struct AdditionRow {
    const char* zone;
    const char* start;
    qint64 amount;
    int unit;
    const char* result;
};

const DifferenceRow differences[] = {
#define TOVRIKA_DATE_DIFFERENCES
#include "calculator/window/DateReference.inc"
#undef TOVRIKA_DATE_DIFFERENCES
};

const AdditionRow additions[] = {
#define TOVRIKA_DATE_ADDITIONS
#include "calculator/window/DateReference.inc"
#undef TOVRIKA_DATE_ADDITIONS
};

QDateTime moment(const char* iso) {
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    EXPECT_TRUE(t.isValid()) << iso;
    return t;
}

QTimeZone zone(const char* name) {
    const QTimeZone z{QByteArray(name)};
    EXPECT_TRUE(z.isValid()) << name << " (tzdata)";
    return z;
}

const QTimeZone utc = QTimeZone::utc();

QString diffText(const char* from, const char* to, const QTimeZone& z = utc) {
    return DateCalculator::differenceText(DateCalculator::difference(moment(from), moment(to), z));
}

} // namespace

TEST(DateCalculatorReference, Differences) {
    ASSERT_GT(std::size(differences), 30u);
    for (const DifferenceRow& row : differences) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.from + " -> " + row.to);
        const DateDifference d = DateCalculator::difference(moment(row.from), moment(row.to), zone(row.zone));
        EXPECT_EQ(d.negative, moment(row.to) < moment(row.from));
        EXPECT_EQ(d.years, row.years);
        EXPECT_EQ(d.months, row.months);
        EXPECT_EQ(d.days, row.days);
        EXPECT_EQ(d.hours, row.hours);
        EXPECT_EQ(d.minutes, row.minutes);
        EXPECT_EQ(d.totalDays, row.totalDays);
        EXPECT_EQ(d.totalHours, row.totalHours);
        EXPECT_EQ(d.totalMinutes, row.totalMinutes);
    }
}

TEST(DateCalculatorReference, Additions) {
    ASSERT_GT(std::size(additions), 30u);
    const auto& units = DateCalculator::dateUnits();
    for (const AdditionRow& row : additions) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.start + " + " + std::to_string(row.amount) + " " +
                     units.at(row.unit).title.toStdString());
        const QTimeZone z = zone(row.zone);
        const auto r = DateCalculator::add(moment(row.start), row.amount, units.at(row.unit).unit, z);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->toTimeZone(z).toString(Qt::ISODate), QString::fromLatin1(row.result));
    }
}

TEST(DateCalculatorText, Differences) {
    struct Case {
        const char* from;
        const char* to;
        QString text;
    };
    const Case cases[] = {
        {"2024-06-01T09:15:00Z", "2024-06-02T09:15:00Z",
         "Total: 1 days\n0 weeks 1 days\n0 y 0 mo 1 d 0 h 0 min\nIn hours: 24   In minutes: 1440"},
        {"2024-01-01T10:00:00Z", "2024-03-15T12:30:00Z",
         "Total: 74 days\n10 weeks 4 days\n0 y 2 mo 14 d 2 h 30 min\nIn hours: 1778   In minutes: 106710"},
        {"2024-03-15T12:30:00Z", "2024-01-01T10:00:00Z",
         "Total: −74 days\n−10 weeks 4 days\n−0 y 2 mo 14 d 2 h 30 min\nIn hours: −1778   In minutes: "
         "−106710"},
        {"2024-06-01T09:15:00Z", "2024-06-01T09:15:00Z",
         "Total: 0 days\n0 weeks 0 days\n0 y 0 mo 0 d 0 h 0 min\nIn hours: 0   In minutes: 0"},
        {"2024-01-10T23:00:00Z", "2024-01-11T01:00:00Z",
         "Total: 0 days\n0 weeks 0 days\n0 y 0 mo 0 d 2 h 0 min\nIn hours: 2   In minutes: 120"},
        {"2024-06-01T09:15:59Z", "2024-06-01T09:16:58Z",
         "Total: 0 days\n0 weeks 0 days\n0 y 0 mo 0 d 0 h 0 min\nIn hours: 0   In minutes: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(diffText(c.from, c.to), c.text);
    }
}

// In Russian the word after a count reads right after any count, and the unit titles stay the
// plural words of the picker.
TEST(DateCalculatorText, RussianCountsReadAfterAnyNumber) {
    tovrika::test::TableTranslator russian(TOVRIKA_SOURCE_DIR "/Resources/translations/tovrika_ru.ts");
    ASSERT_TRUE(russian.loaded());
    tovrika::test::InstalledTranslator installed(russian);
    EXPECT_EQ(diffText("2024-06-01T09:15:00Z", "2024-06-23T09:15:00Z"),
              QString::fromUtf8(
                  "Всего: 22 дн.\n3 нед. 1 дн.\n0 г 0 мес 22 дн 0 ч 0 мин\nВ часах: 528   В минутах: 31680"));
    EXPECT_EQ(QCoreApplication::translate("DateCalculator", "days"), QString::fromUtf8("дней"));
}

// Across a daylight-saving change the total, the weeks and the hours count elapsed time while the
// components count calendar days: midnight to midnight over a 23-hour day is 0 days and 1 d.
TEST(DateCalculatorText, AcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        const char* from;
        const char* to;
        QString text;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2024-03-31T00:00:00+01:00", "2024-04-01T00:00:00+02:00",
         "Total: 0 days\n0 weeks 0 days\n0 y 0 mo 1 d 0 h 0 min\nIn hours: 23   In minutes: 1380"},
        {"America/New_York", "2024-03-10T00:00:00-05:00", "2024-03-11T00:00:00-04:00",
         "Total: 0 days\n0 weeks 0 days\n0 y 0 mo 1 d 0 h 0 min\nIn hours: 23   In minutes: 1380"},
        // Backwards, the sign stands where it always does.
        {"Europe/Berlin", "2024-04-01T00:00:00+02:00", "2024-03-31T00:00:00+01:00",
         "Total: −0 days\n−0 weeks 0 days\n−0 y 0 mo 1 d 0 h 0 min\nIn hours: −23   In minutes: −1380"},
        {"Europe/Berlin", "2024-10-27T00:00:00+02:00", "2024-10-28T00:00:00+01:00",
         "Total: 1 days\n0 weeks 1 days\n0 y 0 mo 1 d 0 h 0 min\nIn hours: 25   In minutes: 1500"},
        // A calendar week over the spring change is six elapsed days and 23 hours.
        {"Europe/Berlin", "2024-03-25T00:00:00+01:00", "2024-04-01T00:00:00+02:00",
         "Total: 6 days\n0 weeks 6 days\n0 y 0 mo 7 d 0 h 0 min\nIn hours: 167   In minutes: 10020"},
        {"America/New_York", "2024-10-29T00:00:00-04:00", "2024-11-05T00:00:00-05:00",
         "Total: 7 days\n1 weeks 0 days\n0 y 0 mo 7 d 0 h 0 min\nIn hours: 169   In minutes: 10140"},
        // One hour more than the short day makes a full elapsed day.
        {"Europe/Berlin", "2024-03-31T00:00:00+01:00", "2024-04-01T01:00:00+02:00",
         "Total: 1 days\n0 weeks 1 days\n0 y 0 mo 1 d 1 h 0 min\nIn hours: 24   In minutes: 1440"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.from + " -> " + c.to);
        EXPECT_EQ(diffText(c.from, c.to, zone(c.zone)), c.text);
    }
}

TEST(DateCalculatorAmount, Reading) {
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    const std::vector<std::pair<QString, std::optional<qint64>>> cases = {
        {"1", 1},
        {"+5", 5},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", max},
        {"-9223372036854775808", min},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1.5", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {QString::fromUtf8("\u22121"), std::nullopt},
        {QString::fromUtf8("٣"), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(DateCalculator::readAmount(text), expected);
    }
}

TEST(DateCalculatorAmount, AddTexts) {
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime start = moment("2024-03-14T12:30:45Z");
    auto text = [&](const QString& amount, bool subtract, DateUnit unit) {
        return DateCalculator::addText(start, amount, subtract, unit, utc, english);
    };
    EXPECT_EQ(text("1", false, DateUnit::day), "= Friday, 15 March 2024, 12:30");
    EXPECT_EQ(text("-3", true, DateUnit::day), "= Sunday, 17 March 2024, 12:30");
    EXPECT_EQ(text("+5", false, DateUnit::day), "= Tuesday, 19 March 2024, 12:30");
    EXPECT_EQ(text("1", true, DateUnit::week), "= Thursday, 7 March 2024, 12:30");
    EXPECT_EQ(text("0", false, DateUnit::year), "= Thursday, 14 March 2024, 12:30");
    // An amount that is not a whole number says so instead of showing the start.
    for (const char* amount : {"1.5", " 2", "abc", "9223372036854775808"})
        EXPECT_EQ(text(amount, false, DateUnit::day), "Not a whole number") << amount;
    EXPECT_EQ(text("", false, DateUnit::day), "");
    // Sums past what a date can hold say so instead of showing the start.
    EXPECT_EQ(text("-9223372036854775808", true, DateUnit::second), "Out of range");
    EXPECT_EQ(text("9223372036854775807", false, DateUnit::second), "Out of range");
    EXPECT_EQ(text("9223372036854775807", false, DateUnit::week), "Out of range");
    EXPECT_EQ(text("9223372036854775807", false, DateUnit::day), "Out of range");
    EXPECT_EQ(text("3000000000", false, DateUnit::month), "Out of range");
    EXPECT_EQ(text("-3000000000", false, DateUnit::year), "Out of range");
    EXPECT_EQ(text("150000000000", false, DateUnit::day), "Out of range");
    // 8000 years are whole 400-year cycles, so the weekday stays.
    EXPECT_EQ(text("8000", false, DateUnit::year), "= Thursday, 14 March 10024, 12:30");
}

TEST(DateCalculatorAmount, SecondsCarryOver) {
    const auto r = DateCalculator::add(moment("2024-03-14T12:30:45Z"), 1, DateUnit::month, utc);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, moment("2024-04-14T12:30:45Z"));
}

TEST(DateCalculatorUnits, Titles) {
    QStringList titles;
    for (const DateUnitEntry& e : DateCalculator::dateUnits())
        titles << e.title;
    EXPECT_EQ(titles, QStringList({"seconds", "minutes", "hours", "days", "weeks", "months", "years"}));
    EXPECT_EQ(DateCalculator::dateUnits().at(3).unit, DateUnit::day);
}
