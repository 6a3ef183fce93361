#pragma once
// The currency converter's rates: the fourteen offered codes, the offline table, the three rate
// services' answers read into rate sets (units per US dollar), and the converter's texts.
#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

enum class RateSource { cbr, ecb, erapi };

// One service's answer, in units of each currency per US dollar.
struct RateSet {
    QMap<QString, double> rates;
    QString label;
    std::optional<QString> date;
    std::optional<QString> note;
};

struct CurrencyRates {
    CurrencyRates() = delete;

    static const QStringList& currencyCodes();
    static QMap<QString, double> offlineTable();
    // "ЦБ РФ", "ЕЦБ", "ER-API".
    static QString label(RateSource source);
    // The source popup's item: the label and the service's web domain.
    static QString popupTitle(RateSource source);
    // Item index of the source popup to source: 1 ecb, 2 erapi, anything else cbr.
    static RateSource sourceForIndex(int index);

    // yyyy<sep>MM<sep>dd.
    static QString ymd(const QDate& day, const QString& sep);
    // Paths on each service's host.
    static QString cbrPath(const QDate& picked, const QDate& today);
    static QString ecbPath() { return QStringLiteral("/stats/eurofxref/eurofxref-daily.xml"); }
    static QString erapiPath() { return QStringLiteral("/v6/latest/USD"); }

    // The answers; nullopt when the body does not give a usable set.
    static std::optional<RateSet> parseCBR(const QByteArray& body, const QDate& picked);
    static std::optional<RateSet> parseECB(const QByteArray& body, const QDate& picked, const QDate& today);
    static std::optional<RateSet> parseERAPI(const QByteArray& body, const QDate& picked, const QDate& today);

    // Adopts a set into the table: finite positive entries only, nothing removed. Returns the codes
    // taken.
    static QSet<QString> adopt(QMap<QString, double>& table, const QMap<QString, double>& rates);

    // The converted amount's text: empty for an empty amount, "Not a number" for text that does
    // not read as a number, else the result trimmed.
    static QString convert(const QString& amountText, const QString& from, const QString& to,
                           const QMap<QString, double>& table);

    // "Rate date: <date>" with "  (<note>)" when there is a note.
    static QString dateLabel(const QString& date, const std::optional<QString>& note);
    // "<label> — live", naming the shown codes the service's answer lacked (their rates are older).
    static QString liveStatus(const QString& label, const QStringList& missingCodes);
};

} // namespace tovrika
