#pragma once
// What a calculator window's currency mode keeps while the window lives: the selected service,
// the rates in use, the status and date lines, and the rate history of the chosen pair. It asks
// the rate services over HTTP on the main thread; only the answer to the newest request counts.
#include "calculator/window/CurrencyRates.h"
#include "calculator/window/RateHistory.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovrika {

namespace platform {
class Defaults;
}

class CurrencyModel : public QObject {
    Q_OBJECT
public:
    // Settings holding each service's address (scheme and host); the defaults are the public ones.
    static constexpr const char* cbrAddressKey = "calcRatesCBRAddress";
    static constexpr const char* ecbAddressKey = "calcRatesECBAddress";
    static constexpr const char* erapiAddressKey = "calcRatesERAPIAddress";
    static constexpr const char* historyAddressKey = "calcRatesHistoryAddress";
    // A request with no answer by then fails, as the platform's own URL session would.
    static constexpr double requestTimeout = 60;

    // Addresses come from `defaults` when it holds them (none: the services' own); `scheduler`
    // times the requests out.
    CurrencyModel(platform::Defaults* defaults, platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~CurrencyModel() override;

    RateSource rateSource = RateSource::cbr;
    // Units per US dollar; starts as the offline table; entries are added or replaced, never removed.
    QMap<QString, double> currencyRates;

    enum class Status { offline, loading, live };
    Status status() const { return status_; }
    // The status line for the pair on show.
    QString statusText(const QString& from, const QString& to) const;
    // Empty until an adopted set carries a date.
    QString dateLabel() const { return dateLabel_; }

    // Starts one request to the selected service for the picked day; an earlier request still
    // running is cancelled.
    void fetchRates(const QDate& picked);
    // Runs after every change of rates, status or date label.
    std::function<void()> onRatesChanged;

    struct Chart {
        std::vector<RatePoint> series;
        QString caption;
        std::optional<QString> placeholder;
    };
    const Chart& chart() const { return chart_; }
    // Loads the pair's history between two days (in either order); only the newest reload shows.
    void reloadRateSeries(const QString& from, const QString& to, const QDate& a, const QDate& b);
    quint64 rateSeriesToken() const { return rateSeriesToken_; }
    // Runs after every change of the chart's series, caption or placeholder.
    std::function<void()> onChartChanged;

    QString address(const char* key) const;

private:
    using SeriesCallback = std::function<void(std::optional<RateSeries>)>;
    QNetworkReply* get(const QString& url);
    void finishRates(QNetworkReply* reply, quint64 token, RateSource source, const QDate& picked,
                     const QDate& today);
    void applyRates(const RateSet& set);
    void rateFailed();
    void fetchCBRSeries(const QString& code, const QDate& d1, const QDate& d2, quint64 token,
                        const SeriesCallback& completion);
    void showChart(std::vector<RatePoint> series, std::optional<QString> placeholder);

    platform::Defaults* defaults_;
    platform::Scheduler& scheduler_;
    QNetworkAccessManager* network_;
    Status status_ = Status::offline;
    QString liveLabel_;
    QSet<QString> liveCodes_;
    QString dateLabel_;
    quint64 rateToken_ = 0;
    QPointer<QNetworkReply> rateReply_;
    Chart chart_;
    quint64 rateSeriesToken_ = 0;
    QList<QPointer<QNetworkReply>> seriesReplies_;
};

} // namespace tovrika
