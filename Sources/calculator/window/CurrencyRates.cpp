#include "calculator/window/CurrencyRates.h"
#include "calculator/window/KeypadCalculator.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CurrencyRates", text);
}

bool usable(double v) {
    return std::isfinite(v) && v > 0;
}

// A number as the feeds write it: digits with a "." fraction.
std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<QString> latestOnlyNote(const QDate& picked, const QDate& today) {
    if (picked == today) return std::nullopt;
    return tr("latest only");
}

} // namespace

const QStringList& CurrencyRates::currencyCodes() {
    static const QStringList codes{"USD", "EUR", "RUB", "GBP", "JPY", "CNY", "KZT",
                                   "TRY", "UAH", "BYN", "CHF", "PLN", "AED", "INR"};
    return codes;
}

QMap<QString, double> CurrencyRates::offlineTable() {
    return {{"USD", 1.0}, {"EUR", 0.92},  {"RUB", 92.0}, {"GBP", 0.79}, {"JPY", 155.0},
            {"CNY", 7.2}, {"KZT", 470.0}, {"TRY", 32.0}, {"UAH", 40.0}, {"BYN", 3.2},
            {"CHF", 0.9}, {"PLN", 4.0},   {"AED", 3.67}, {"INR", 83.0}};
}

QString CurrencyRates::label(RateSource source) {
    switch (source) {
    case RateSource::cbr:
        return QStringLiteral("ЦБ РФ");
    case RateSource::ecb:
        return QStringLiteral("ЕЦБ");
    case RateSource::erapi:
        return QStringLiteral("ER-API");
    }
    return {};
}

QString CurrencyRates::popupTitle(RateSource source) {
    switch (source) {
    case RateSource::cbr:
        return label(source) + QStringLiteral(" (cbr.ru)");
    case RateSource::ecb:
        return label(source) + QStringLiteral(" (ecb.europa.eu)");
    case RateSource::erapi:
        return label(source) + QStringLiteral(" (er-api.com)");
    }
    return {};
}

RateSource CurrencyRates::sourceForIndex(int index) {
    if (index == 1) return RateSource::ecb;
    if (index == 2) return RateSource::erapi;
    return RateSource::cbr;
}

QString CurrencyRates::ymd(const QDate& day, const QString& sep) {
    return QLocale::c().toString(day, QStringLiteral("yyyy") + sep + QStringLiteral("MM") + sep +
                                          QStringLiteral("dd"));
}

QString CurrencyRates::cbrPath(const QDate& picked, const QDate& today) {
    if (picked == today) return QStringLiteral("/daily_json.js");
    return QStringLiteral("/archive/") + ymd(picked, QStringLiteral("/")) + QStringLiteral("/daily_json.js");
}

std::optional<RateSet> CurrencyRates::parseCBR(const QByteArray& body, const QDate& picked) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue valute = root.value(QStringLiteral("Valute"));
    if (!valute.isObject()) return std::nullopt;
    QMap<QString, double> roublesPer{{"RUB", 1.0}};
    const QJsonObject entries = valute.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!it.value().isObject()) return std::nullopt;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QJsonObject e = it.value().toObject();
        const QJsonValue code = e.value(QStringLiteral("CharCode"));
        const QJsonValue value = e.value(QStringLiteral("Value"));
        const QJsonValue nominal = e.value(QStringLiteral("Nominal"));
        if (!code.isString() || !value.isDouble() || !nominal.isDouble() || !(nominal.toDouble() > 0))
            continue;
        roublesPer[code.toString()] = value.toDouble() / nominal.toDouble();
    }
    // A dollar that costs nothing or no dollar at all makes the whole answer unusable.
    const auto usd = roublesPer.constFind(QStringLiteral("USD"));
    if (usd == roublesPer.cend() || !usable(*usd)) return std::nullopt;
    RateSet set;
    set.rates.insert(QStringLiteral("USD"), 1.0);
    for (const QString& code : currencyCodes()) {
        const auto it = roublesPer.constFind(code);
        if (it != roublesPer.cend() && *it > 0) set.rates[code] = *usd / *it;
    }
    const QJsonValue date = root.value(QStringLiteral("Date"));
    set.date = date.isString() ? date.toString().left(10) : ymd(picked, QStringLiteral("-"));
    set.label = label(RateSource::cbr);
    return set;
}

std::optional<RateSet> CurrencyRates::parseECB(const QByteArray& body, const QDate& picked,
                                               const QDate& today) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    if (utf8.hasError()) return std::nullopt;
    static const QRegularExpression pair(QStringLiteral("currency=\"([A-Z]{3})\"\\s+rate=\"([0-9.]+)\""));
    QMap<QString, double> eurPer{{"EUR", 1.0}};
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (auto v = readNumber(m.captured(2))) eurPer[m.captured(1)] = *v;
    }
    const auto usd = eurPer.constFind(QStringLiteral("USD"));
    if (usd == eurPer.cend() || !(*usd > 0)) return std::nullopt;
    RateSet set;
    set.rates.insert(QStringLiteral("USD"), 1.0);
    for (const QString& code : currencyCodes()) {
        const auto it = eurPer.constFind(code);
        if (it != eurPer.cend()) set.rates[code] = *it / *usd;
    }
    static const QRegularExpression time(QStringLiteral("time=\"([0-9-]+)\""));
    if (const QRegularExpressionMatch m = time.match(text); m.hasMatch()) set.date = m.captured(1);
    set.note = latestOnlyNote(picked, today);
    set.label = label(RateSource::ecb);
    return set;
}

std::optional<RateSet> CurrencyRates::parseERAPI(const QByteArray& body, const QDate& picked,
                                                 const QDate& today) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    const QJsonValue rates = root.value(QStringLiteral("rates"));
    if (!rates.isObject()) return std::nullopt;
    RateSet set;
    const QJsonObject entries = rates.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isDouble()) return std::nullopt;
        set.rates[it.key()] = it.value().toDouble();
    }
    set.rates[QStringLiteral("USD")] = 1.0;
    const QJsonValue updated = root.value(QStringLiteral("time_last_update_utc"));
    if (updated.isString()) {
        const QStringList pieces = updated.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.size() >= 4) set.date = pieces.mid(1, 3).join(QLatin1Char(' '));
    }
    set.note = latestOnlyNote(picked, today);
    set.label = label(RateSource::erapi);
    return set;
}

QSet<QString> CurrencyRates::adopt(QMap<QString, double>& table, const QMap<QString, double>& rates) {
    QSet<QString> taken;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it) {
        if (!usable(*it)) continue;
        table[it.key()] = *it;
        taken.insert(it.key());
    }
    return taken;
}

QString CurrencyRates::convert(const QString& amountText, const QString& from, const QString& to,
                               const QMap<QString, double>& table) {
    if (amountText.isEmpty()) return {};
    QString text = amountText;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> amount = KeypadCalculator::parseNumber(text);
    if (!amount) return tr("Not a number");
    const double rateFrom = table.value(from, 1.0);
    const double rateTo = table.value(to, 1.0);
    return KeypadCalculator::trimmed(*amount / rateFrom * rateTo);
}

QString CurrencyRates::dateLabel(const QString& date, const std::optional<QString>& note) {
    QString text = tr("Rate date:") + QLatin1Char(' ') + date;
    if (note) text += QStringLiteral("  (") + *note + QLatin1Char(')');
    return text;
}

QString CurrencyRates::liveStatus(const QString& label, const QStringList& missingCodes) {
    QString text = label + QStringLiteral(" — ") + tr("live");
    if (!missingCodes.isEmpty())
        text += QStringLiteral("; ") +
                tr("%1: not in this feed, older rate").arg(missingCodes.join(QStringLiteral(", ")));
    return text;
}

} // namespace tovrika
