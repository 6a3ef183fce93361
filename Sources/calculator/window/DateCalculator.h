#pragma once
// The date calculator's arithmetic: the difference between two moments and a moment plus an
// amount of one calendar unit, in the Gregorian calendar of a given time zone.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace tovrika {

enum class DateUnit { second, minute, hour, day, week, month, year };

struct DateUnitEntry {
    QString title;
    DateUnit unit;
};

struct DateDifference {
    bool negative = false;
    // Calendar components from the earlier to the later moment, largest first: whole years,
    // months and days (same wall-clock time), then the elapsed hours and minutes left over.
    qint64 years = 0, months = 0, days = 0, hours = 0, minutes = 0;
    // Elapsed time in whole 24-hour spans, hours and minutes. Across a daylight-saving change the
    // days differ from the calendar days of the components: midnight to midnight over a 23-hour
    // day is 0 days here against the components' 1 d.
    qint64 totalDays = 0;
    qint64 totalHours = 0, totalMinutes = 0;
};

class DateCalculator {
public:
    DateCalculator() = delete;

    // "seconds" … "years", built once per process in the language of that moment.
    static const QList<DateUnitEntry>& dateUnits();

    static DateDifference difference(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
    // The four lines the difference view shows.
    static QString differenceText(const DateDifference& d);

    // An optional "+" or "-" and ASCII digits, within the signed 64-bit range.
    static std::optional<qint64> readAmount(const QString& text);
    // start plus amount of unit; nullopt when the date cannot be formed. Days, weeks, months and
    // years keep the wall-clock time (a month or year on a day the target month lacks gives its
    // last day); seconds, minutes and hours are elapsed time.
    static std::optional<QDateTime> add(const QDateTime& start, qint64 amount, DateUnit unit,
                                        const QTimeZone& zone);
    // The moment a wall-clock date and time name in the zone: a time the zone skips moves
    // forward by the skip, a time it repeats is its first occurrence.
    static QDateTime wallClock(const QDate& date, const QTime& time, const QTimeZone& zone);
    // "= Friday, 15 March 2024, 12:30" in the given locale.
    static QString resultText(const QDateTime& result, const QLocale& locale);

    // What the add view shows for the typed amount: the result line, nothing for an empty
    // field, or a notice for an amount that is not a whole number or a date out of range.
    static QString addText(const QDateTime& start, const QString& amountText, bool subtract, DateUnit unit,
                           const QTimeZone& zone, const QLocale& locale);

    static constexpr const char* notWholeNumberText = "Not a whole number";
    static constexpr const char* outOfRangeText = "Out of range";
};

} // namespace tovrika
