#include "calculator/window/CurrencyModel.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tovrika {

namespace {

QString trRates(const char* text) {
    return QCoreApplication::translate("CurrencyRates", text);
}

// An answer counts only when it arrived whole with a success status.
std::optional<QByteArray> successfulBody(QNetworkReply* reply) {
    if (reply->error() != QNetworkReply::NoError) return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) return std::nullopt;
    return reply->readAll();
}

} // namespace

CurrencyModel::CurrencyModel(platform::Defaults* defaults, platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), currencyRates(CurrencyRates::offlineTable()), defaults_(defaults),
      scheduler_(scheduler), network_(new QNetworkAccessManager(this)) {}

CurrencyModel::~CurrencyModel() {
    // Replies die with the manager; their finished handlers must not run into a half-gone model.
    network_->disconnect();
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>())
        reply->disconnect(this);
}

QString CurrencyModel::address(const char* key) const {
    const QString k = QString::fromLatin1(key);
    if (platform::Defaults* defaults = defaults_) {
        const QVariant v = defaults->object(k);
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) return v.toString();
    }
    if (k == QLatin1String(cbrAddressKey)) return QStringLiteral("https://www.cbr-xml-daily.ru");
    if (k == QLatin1String(ecbAddressKey)) return QStringLiteral("https://www.ecb.europa.eu");
    if (k == QLatin1String(erapiAddressKey)) return QStringLiteral("https://open.er-api.com");
    return QStringLiteral("https://www.cbr.ru");
}

QNetworkReply* CurrencyModel::get(const QString& url) {
    QNetworkRequest request{QUrl(url)};
    QNetworkReply* reply = network_->get(request);
    QPointer<QNetworkReply> guard(reply);
    const platform::TimerId timer = scheduler_.after(requestTimeout, [guard] {
        if (guard && guard->isRunning()) guard->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, timer] { scheduler_.cancel(timer); });
    return reply;
}

// ---------------------------------------------------------------- today's rates

QString CurrencyModel::statusText(const QString& from, const QString& to) const {
    switch (status_) {
    case Status::offline:
        return trRates("Offline rates");
    case Status::loading:
        return trRates("Loading…");
    case Status::live:
        break;
    }
    QStringList missing;
    for (const QString& code : {from, to})
        if (!liveCodes_.contains(code) && !missing.contains(code)) missing << code;
    return CurrencyRates::liveStatus(liveLabel_, missing);
}

void CurrencyModel::fetchRates(const QDate& picked) {
    const quint64 token = ++rateToken_;
    if (rateReply_) rateReply_->abort(); // its answer no longer counts
    status_ = Status::loading;
    if (onRatesChanged) onRatesChanged();

    const QDate today = QDate::currentDate();
    const RateSource source = rateSource;
    QString url;
    switch (source) {
    case RateSource::cbr:
        url = address(cbrAddressKey) + CurrencyRates::cbrPath(picked, today);
        break;
    case RateSource::ecb:
        url = address(ecbAddressKey) + CurrencyRates::ecbPath();
        break;
    case RateSource::erapi:
        url = address(erapiAddressKey) + CurrencyRates::erapiPath();
        break;
    }
    QNetworkReply* reply = get(url);
    rateReply_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, token, source, picked, today] {
        finishRates(reply, token, source, picked, today);
    });
}

void CurrencyModel::finishRates(QNetworkReply* reply, quint64 token, RateSource source, const QDate& picked,
                                const QDate& today) {
    reply->deleteLater();
    if (token != rateToken_) return; // a later request owns the status
    rateReply_.clear();
    const std::optional<QByteArray> body = successfulBody(reply);
    std::optional<RateSet> set;
    if (body) {
        switch (source) {
        case RateSource::cbr:
            set = CurrencyRates::parseCBR(*body, picked);
            break;
        case RateSource::ecb:
            set = CurrencyRates::parseECB(*body, picked, today);
            break;
        case RateSource::erapi:
            set = CurrencyRates::parseERAPI(*body, picked, today);
            break;
        }
    }
    if (set)
        applyRates(*set);
    else
        rateFailed();
}

void CurrencyModel::applyRates(const RateSet& set) {
    liveCodes_ = CurrencyRates::adopt(currencyRates, set.rates);
    liveLabel_ = set.label;
    status_ = Status::live;
    if (set.date) dateLabel_ = CurrencyRates::dateLabel(*set.date, set.note);
    if (onRatesChanged) onRatesChanged();
}

void CurrencyModel::rateFailed() {
    status_ = Status::offline;
    if (onRatesChanged) onRatesChanged();
}

// ---------------------------------------------------------------- history

void CurrencyModel::reloadRateSeries(const QString& from, const QString& to, const QDate& a, const QDate& b) {
    // Every reload, also one that ends in a placeholder, makes earlier requests stale.
    const quint64 token = ++rateSeriesToken_;
    for (const QPointer<QNetworkReply>& reply : std::as_const(seriesReplies_))
        if (reply) reply->abort();
    seriesReplies_.clear();

    chart_.caption = QStringLiteral("1 ") + from + QStringLiteral(" → ") + to;
    if (rateSource != RateSource::cbr)
        return showChart({}, trRates("Rate history is available for the CBR source"));
    if (from == to) return showChart({}, trRates("Pick two different currencies"));
    const QDate lo = std::min(a, b);
    const QDate hi = std::max(a, b);
    showChart({}, trRates("Loading…"));

    QPointer<CurrencyModel> self(this);
    fetchCBRSeries(from, lo, hi, token, [self, to, lo, hi, token](std::optional<RateSeries> fromSeries) {
        if (!self || token != self->rateSeriesToken_) return;
        self->fetchCBRSeries(
            to, lo, hi, token, [self, token, fromSeries](std::optional<RateSeries> toSeries) {
                if (!self || token != self->rateSeriesToken_) return;
                if (fromSeries && toSeries) {
                    std::vector<RatePoint> points = RateHistory::divide(*fromSeries, *toSeries);
                    std::optional<QString> placeholder;
                    if (points.size() < 2) placeholder = trRates("No data for this period");
                    self->showChart(std::move(points), placeholder);
                } else {
                    self->showChart({}, trRates("Could not load the rate history"));
                }
            });
    });
}

void CurrencyModel::fetchCBRSeries(const QString& code, const QDate& d1, const QDate& d2, quint64 token,
                                   const SeriesCallback& completion) {
    if (code == QLatin1String("RUB")) return completion(RateHistory::roubleSeries(d1, d2));
    const auto id = RateHistory::cbrValuteID().constFind(code);
    if (id == RateHistory::cbrValuteID().cend()) return completion(std::nullopt);
    QNetworkReply* reply = get(address(historyAddressKey) + RateHistory::dynamicPath(*id, d1, d2));
    seriesReplies_ << reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, token, completion] {
        reply->deleteLater();
        if (token != rateSeriesToken_) return;
        seriesReplies_.removeAll(reply);
        const std::optional<QByteArray> body = successfulBody(reply);
        if (!body) return completion(std::nullopt);
        completion(RateHistory::parseCBRDynamic(RateHistory::decode(*body)));
    });
}

void CurrencyModel::showChart(std::vector<RatePoint> series, std::optional<QString> placeholder) {
    chart_.series = std::move(series);
    chart_.placeholder = std::move(placeholder);
    if (onChartChanged) onChartChanged();
}

} // namespace tovrika
