#include "calculator/window/DateCalculator.h"

#include <QCoreApplication>
#include <QLocale>
#include <limits>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DateCalculator", text);
}

} // namespace

QDateTime DateCalculator::wallClock(const QDate& date, const QTime& time, const QTimeZone& zone) {
    const QDateTime asUtc(date, time, QTimeZone::utc());
    if (!asUtc.isValid()) return {};
    const qint64 wall = asUtc.toMSecsSinceEpoch();
    const qint64 halfDay = 12 * 3600 * 1000;
    const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall - halfDay, QTimeZone::utc()));
    const int after = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall + halfDay, QTimeZone::utc()));
    std::optional<qint64> found;
    for (int offset : {before, after}) {
        const qint64 instant = wall - qint64(offset) * 1000;
        if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc())) != offset) continue;
        if (!found || instant < *found) found = instant;
    }
    return QDateTime::fromMSecsSinceEpoch(found ? *found : wall - qint64(before) * 1000, zone);
}

namespace {

// The earlier moment's wall-clock time, months and days later in the calendar.
QDateTime wallClockLater(const QDateTime& earlier, qint64 months, qint64 days, const QTimeZone& zone) {
    if (months == 0 && days == 0) return earlier;
    return DateCalculator::wallClock(earlier.date().addMonths(int(months)).addDays(days), earlier.time(),
                                     zone);
}

// Whole calendar days after `base` (plus its months) that do not pass `later`.
qint64 wholeDays(const QDateTime& earlier, qint64 months, const QDateTime& later, const QTimeZone& zone) {
    const QDate from = earlier.date().addMonths(int(months));
    qint64 days = std::max<qint64>(0, from.daysTo(later.date()));
    while (days > 0 && wallClockLater(earlier, months, days, zone) > later)
        --days;
    return days;
}

} // namespace

const QList<DateUnitEntry>& DateCalculator::dateUnits() {
    static const QList<DateUnitEntry> units = {
        {tr("seconds"), DateUnit::second}, {tr("minutes"), DateUnit::minute}, {tr("hours"), DateUnit::hour},
        {tr("days"), DateUnit::day},       {tr("weeks"), DateUnit::week},     {tr("months"), DateUnit::month},
        {tr("years"), DateUnit::year},
    };
    return units;
}

DateDifference DateCalculator::difference(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    DateDifference d;
    d.negative = to < from;
    const QDateTime earlier = (d.negative ? to : from).toTimeZone(zone);
    const QDateTime later = (d.negative ? from : to).toTimeZone(zone);

    const QDate e = earlier.date();
    const QDate l = later.date();
    qint64 months = std::max<qint64>(0, (qint64(l.year()) - e.year()) * 12 + (l.month() - e.month()));
    while (months > 0 && wallClockLater(earlier, months, 0, zone) > later)
        --months;
    const qint64 days = wholeDays(earlier, months, later, zone);
    const qint64 rest = std::max<qint64>(0, wallClockLater(earlier, months, days, zone).secsTo(later));

    d.years = months / 12;
    d.months = months % 12;
    d.days = days;
    d.hours = rest / 3600;
    d.minutes = rest % 3600 / 60;
    const qint64 seconds = earlier.secsTo(later);
    d.totalDays = seconds / 86400;
    d.totalHours = seconds / 3600;
    d.totalMinutes = seconds / 60;
    return d;
}

QString DateCalculator::differenceText(const DateDifference& d) {
    const QString sign = d.negative ? QStringLiteral("\u2212") : QString();
    const QString n = QStringLiteral(" ");
    // One word follows every count, so a language whose word changes with the number can give a
    // form that reads after any count.
    const QString days = QCoreApplication::translate("DateCalculator", "days", "after a count");
    const QString weeks = QCoreApplication::translate("DateCalculator", "weeks", "after a count");
    const QStringList lines = {
        tr("Total") + QStringLiteral(": ") + sign + QString::number(d.totalDays) + n + days,
        sign + QString::number(d.totalDays / 7) + n + weeks + n + QString::number(d.totalDays % 7) + n + days,
        sign + QString::number(d.years) + n + tr("y") + n + QString::number(d.months) + n + tr("mo") + n +
            QString::number(d.days) + n + tr("d") + n + QString::number(d.hours) + n + tr("h") + n +
            QString::number(d.minutes) + n + tr("min"),
        tr("In hours") + QStringLiteral(": ") + sign + QString::number(d.totalHours) + QStringLiteral("   ") +
            tr("In minutes") + QStringLiteral(": ") + sign + QString::number(d.totalMinutes),
    };
    return lines.join(QLatin1Char('\n'));
}

std::optional<qint64> DateCalculator::readAmount(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        // Accumulated negatively, so the smallest value fits too.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - u'0', &value))
            return std::nullopt;
    }
    if (negative) return value;
    if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
    return -value;
}

std::optional<QDateTime> DateCalculator::add(const QDateTime& start, qint64 amount, DateUnit unit,
                                             const QTimeZone& zone) {
    const QDateTime s = start.toTimeZone(zone);
    auto fitsInt = [](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    qint64 scaled = 0;
    QDateTime r;
    switch (unit) {
    case DateUnit::second:
    case DateUnit::minute:
    case DateUnit::hour: {
        const qint64 factor = unit == DateUnit::second ? 1 : unit == DateUnit::minute ? 60 : 3600;
        // Milliseconds must fit too.
        if (__builtin_mul_overflow(amount, factor * 1000, &scaled)) return std::nullopt;
        r = s.addMSecs(scaled);
        break;
    }
    case DateUnit::day:
    case DateUnit::week:
        if (__builtin_mul_overflow(amount, unit == DateUnit::week ? 7 : 1, &scaled)) return std::nullopt;
        if (scaled > 200'000'000'000 || scaled < -200'000'000'000) return std::nullopt;
        r = DateCalculator::wallClock(s.date().addDays(scaled), s.time(), zone);
        break;
    case DateUnit::month:
        if (!fitsInt(amount)) return std::nullopt;
        r = DateCalculator::wallClock(s.date().addMonths(int(amount)), s.time(), zone);
        break;
    case DateUnit::year:
        if (!fitsInt(amount)) return std::nullopt;
        r = DateCalculator::wallClock(s.date().addYears(int(amount)), s.time(), zone);
        break;
    }
    if (!r.isValid()) return std::nullopt;
    return r;
}

QString DateCalculator::resultText(const QDateTime& result, const QLocale& locale) {
    return QStringLiteral("= ") + locale.toString(result, QStringLiteral("dddd, d MMMM yyyy, HH:mm"));
}

QString DateCalculator::addText(const QDateTime& start, const QString& amountText, bool subtract,
                                DateUnit unit, const QTimeZone& zone, const QLocale& locale) {
    if (amountText.isEmpty()) return QString();
    auto amount = readAmount(amountText);
    if (!amount) return tr(notWholeNumberText);
    if (subtract) {
        if (*amount == std::numeric_limits<qint64>::min()) return tr(outOfRangeText);
        amount = -*amount;
    }
    const auto result = add(start, *amount, unit, zone);
    if (!result) return tr(outOfRangeText);
    return resultText(*result, locale);
}

} // namespace tovrika
