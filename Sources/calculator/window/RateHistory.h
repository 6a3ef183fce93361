#pragma once
// The rate history: one currency's daily rouble rates from the central bank's dynamic-rates
// answer, and the division of two such series into the chart of a currency pair.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace tovrika {

// Day -> roubles for one unit of the currency.
using RateSeries = QMap<QDate, double>;

struct RatePoint {
    QDateTime date; // the local midnight that begins the day
    double value = 0;
};

struct RateHistory {
    RateHistory() = delete;

    // The central bank's identifier of each offered currency but RUB.
    static const QMap<QString, QString>& cbrValuteID();
    // Path and query of one currency's series between two days.
    static QString dynamicPath(const QString& valuteID, const QDate& d1, const QDate& d2);
    // The answer's text: Windows-1251, else ISO Latin-1, else empty.
    static QString decode(const QByteArray& body);
    static std::optional<RateSeries> parseCBRDynamic(const QString& text);
    // Every day from d1 to d2, both included, at 1.0.
    static RateSeries roubleSeries(const QDate& d1, const QDate& d2);
    // Units of "to" per unit of "from" on the days both series have (a zero divisor skips the day).
    static std::vector<RatePoint> divide(const RateSeries& from, const RateSeries& to);
};

} // namespace tovrika
