#include "calculator/window/RateHistory.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tovrika {

const QMap<QString, QString>& RateHistory::cbrValuteID() {
    static const QMap<QString, QString> ids{
        {"USD", "R01235"}, {"EUR", "R01239"},  {"GBP", "R01035"}, {"JPY", "R01820"},  {"CNY", "R01375"},
        {"KZT", "R01335"}, {"TRY", "R01700J"}, {"UAH", "R01720"}, {"BYN", "R01090B"}, {"CHF", "R01775"},
        {"PLN", "R01565"}, {"AED", "R01230"},  {"INR", "R01270"}};
    return ids;
}

QString RateHistory::dynamicPath(const QString& valuteID, const QDate& d1, const QDate& d2) {
    const QString format = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("/scripts/XML_dynamic.asp?date_req1=") + QLocale::c().toString(d1, format) +
           QStringLiteral("&date_req2=") + QLocale::c().toString(d2, format) + QStringLiteral("&VAL_NM_RQ=") +
           valuteID;
}

QString RateHistory::decode(const QByteArray& body) {
    QStringDecoder cp1251("windows-1251");
    if (cp1251.isValid()) {
        QString text = cp1251(body);
        if (!cp1251.hasError()) return text;
    }
    QStringDecoder latin1(QStringDecoder::Latin1);
    QString text = latin1(body);
    if (!latin1.hasError()) return text;
    return {};
}

std::optional<RateSeries> RateHistory::parseCBRDynamic(const QString& text) {
    static const QRegularExpression record(
        QStringLiteral("<Record\\s+Date=\"(\\d{2}\\.\\d{2}\\.\\d{4})\"[^>]*>\\s*<Nominal>(\\d+)</Nominal>\\s*"
                       "<Value>([\\d,\\.]+)</Value>"));
    RateSeries series;
    for (auto it = record.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate day = QLocale::c().toDate(m.captured(1), QStringLiteral("dd.MM.yyyy"));
        if (!day.isValid()) continue;
        bool ok = false;
        const double nominal = QLocale::c().toDouble(m.captured(2), &ok);
        if (!ok || !(nominal > 0)) continue;
        QString valueText = m.captured(3);
        valueText.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = QLocale::c().toDouble(valueText, &ok);
        if (!ok) continue;
        series[day] = value / nominal;
    }
    if (series.isEmpty()) return std::nullopt;
    return series;
}

RateSeries RateHistory::roubleSeries(const QDate& d1, const QDate& d2) {
    RateSeries series;
    for (QDate d = d1; d.isValid() && d <= d2; d = d.addDays(1))
        series[d] = 1.0;
    return series;
}

std::vector<RatePoint> RateHistory::divide(const RateSeries& from, const RateSeries& to) {
    std::vector<RatePoint> points;
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        const auto other = to.constFind(it.key());
        if (other == to.cend() || *other == 0) continue;
        points.push_back({it.key().startOfDay(), *it / *other});
    }
    return points;
}

} // namespace tovrika
