#include "calculator/window/CurrencyModel.h"
#include "calculator/window/LoopbackHttpServer.h"
#include "platform/Defaults.h"
#include "support/SimFixture.h"

#include <QFile>
#include <QTcpServer>
#include <memory>

using namespace tovrika;
using tovrika::test::LoopbackHttpServer;
using tovrika::test::waitUntil;
using Answer = LoopbackHttpServer::Answer;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TOVRIKA_RATE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

const QDate d1(2024, 5, 1), d2(2024, 5, 7);

QString dynamicPath(const char* code) {
    return RateHistory::dynamicPath(RateHistory::cbrValuteID().value(code), d1, d2);
}

class CurrencyModelTest : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(server.listening());
        auto& defaults = platform::service<platform::Defaults>();
        for (const char* key : {CurrencyModel::cbrAddressKey, CurrencyModel::ecbAddressKey,
                                CurrencyModel::erapiAddressKey, CurrencyModel::historyAddressKey})
            defaults.set(key, server.address());
        server.answer("/daily_json.js", {200, fixture("cbr_daily.json")});
        server.answer("/stats/eurofxref/eurofxref-daily.xml", {200, fixture("ecb_daily.xml")});
        server.answer("/v6/latest/USD", {200, fixture("erapi_latest.json")});
        server.answer(dynamicPath("USD"), {200, fixture("cbr_dynamic_usd.xml")});
        server.answer(dynamicPath("EUR"), {200, fixture("cbr_dynamic_eur.xml")});
        server.answer(dynamicPath("JPY"), {200, fixture("cbr_dynamic_jpy.xml")});
        model = std::make_unique<CurrencyModel>(world.defaults.get(), *world.scheduler);
        model->onRatesChanged = [this] { ++ratesChanges; };
        model->onChartChanged = [this] { ++chartChanges; };
    }
    void TearDown() override {
        model.reset();
        SimFixture::TearDown();
    }

    bool settled() {
        return waitUntil([this] { return model->status() != CurrencyModel::Status::loading; });
    }
    bool chartSettled() {
        return waitUntil([this] { return model->chart().placeholder != QStringLiteral("Loading…"); });
    }
    QString status(const char* from = "USD", const char* to = "EUR") { return model->statusText(from, to); }

    LoopbackHttpServer server;
    std::unique_ptr<CurrencyModel> model;
    int ratesChanges = 0;
    int chartChanges = 0;
};

} // namespace

TEST_F(CurrencyModelTest, StartsWithTheOfflineTable) {
    EXPECT_EQ(model->rateSource, RateSource::cbr);
    EXPECT_EQ(model->currencyRates, CurrencyRates::offlineTable());
    EXPECT_EQ(status(), "Offline rates");
    EXPECT_EQ(model->dateLabel(), "");
}

TEST_F(CurrencyModelTest, EachServiceIsAskedAndItsAnswerAdopted) {
    model->fetchRates(QDate::currentDate());
    EXPECT_EQ(status(), "Loading…");
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests(), QStringList{"/daily_json.js"});
    EXPECT_EQ(status("USD", "RUB"), "ЦБ РФ — live");
    EXPECT_EQ(model->dateLabel(), "Rate date: 2024-05-17");
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 90.0);

    model->rateSource = RateSource::erapi;
    model->fetchRates(QDate::currentDate().addDays(-3));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests().last(), "/v6/latest/USD");
    EXPECT_EQ(status("USD", "RUB"), "ER-API — live");
    EXPECT_EQ(model->dateLabel(), "Rate date: 17 May 2024  (latest only)");
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 91.0);
    EXPECT_TRUE(model->currencyRates.contains("AFN"));

    // Back to the bank: the extra codes stay.
    model->rateSource = RateSource::cbr;
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(model->currencyRates.contains("AFN"));
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 90.0);
}

TEST_F(CurrencyModelTest, PastDayAsksTheArchiveAndAMissingDayKeepsTheRates) {
    const QDate day = QDate::currentDate().addDays(-30);
    const QString path = "/archive/" + CurrencyRates::ymd(day, "/") + "/daily_json.js";
    server.answer(
        path,
        {200,
         R"({"Date":"2020-01-09T11:30:00+03:00","Valute":{"USD":{"CharCode":"USD","Nominal":1,"Value":61.9}}})"});
    model->fetchRates(day);
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests(), QStringList{path});
    EXPECT_EQ(model->dateLabel(), "Rate date: 2020-01-09");
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 61.9);

    // No file for that day: 404.
    model->fetchRates(day.addDays(-1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(status(), "Offline rates");
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 61.9);
    EXPECT_EQ(model->dateLabel(), "Rate date: 2020-01-09");
}

TEST_F(CurrencyModelTest, CodesTheFeedLacksAreNamedInTheStatus) {
    model->rateSource = RateSource::ecb;
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(settled());
    EXPECT_EQ(status("USD", "EUR"), "ЕЦБ — live");
    EXPECT_EQ(status("USD", "RUB"), "ЕЦБ — live; RUB: not in this feed, older rate");
    EXPECT_EQ(status("KZT", "AED"), "ЕЦБ — live; KZT, AED: not in this feed, older rate");
    EXPECT_EQ(status("RUB", "RUB"), "ЕЦБ — live; RUB: not in this feed, older rate");
    for (const char* code : {"RUB", "KZT", "UAH", "BYN", "AED"})
        EXPECT_EQ(model->currencyRates.value(code), CurrencyRates::offlineTable().value(code)) << code;
    EXPECT_DOUBLE_EQ(model->currencyRates.value("EUR"), 1 / 1.085);
    EXPECT_EQ(model->dateLabel(), "Rate date: 2024-05-17");
}

TEST_F(CurrencyModelTest, FailuresShowOfflineRatesAndKeepTheRates) {
    struct Case {
        const char* name;
        Answer answer;
    } cases[] = {
        {"server error with a usable body", {500, fixture("cbr_daily.json")}},
        {"not found", {404, fixture("cbr_daily.json")}},
        {"redirect not followed", {304, fixture("cbr_daily.json")}},
        {"malformed", {200, "{\"Valute\": {"}},
        {"empty", {200, ""}},
        {"dropped connection", {200, fixture("cbr_daily.json"), false, true}},
    };
    for (const Case& c : cases) {
        model->currencyRates = CurrencyRates::offlineTable();
        server.answer("/daily_json.js", c.answer);
        model->fetchRates(QDate::currentDate());
        ASSERT_TRUE(settled()) << c.name;
        EXPECT_EQ(status(), "Offline rates") << c.name;
        EXPECT_EQ(model->currencyRates, CurrencyRates::offlineTable()) << c.name;
    }
}

TEST_F(CurrencyModelTest, NoServerAtAllIsOffline) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    platform::service<platform::Defaults>().set(CurrencyModel::erapiAddressKey, address);
    model->rateSource = RateSource::erapi;
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(settled());
    EXPECT_EQ(status(), "Offline rates");
}

TEST_F(CurrencyModelTest, ASlowEarlierAnswerDoesNotOverwriteALaterOne) {
    server.answer("/daily_json.js", {200, fixture("cbr_daily.json"), true});
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    model->rateSource = RateSource::erapi;
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(settled());
    EXPECT_EQ(status("USD", "RUB"), "ER-API — live");
    server.release();
    // Give the old answer every chance to arrive.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(status("USD", "RUB"), "ER-API — live");
    EXPECT_DOUBLE_EQ(model->currencyRates.value("RUB"), 91.0);
    EXPECT_EQ(model->dateLabel(), "Rate date: 17 May 2024");
}

TEST_F(CurrencyModelTest, AnEarlierFailureDoesNotOverwriteALaterAnswer) {
    server.answer("/daily_json.js", {500, "", true});
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    model->rateSource = RateSource::ecb;
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(settled());
    server.release();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(status(), "ЕЦБ — live");
}

TEST_F(CurrencyModelTest, ARequestWithoutAnswerTimesOut) {
    server.answer("/daily_json.js", {200, fixture("cbr_daily.json"), true});
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    scheduler().advance(CurrencyModel::requestTimeout - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), "Loading…");
    scheduler().advance(1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(status(), "Offline rates");
    EXPECT_EQ(model->currencyRates, CurrencyRates::offlineTable());
}

TEST_F(CurrencyModelTest, AnAnswerAfterTheWindowHasGoneIsDropped) {
    server.answer("/daily_json.js", {200, fixture("cbr_daily.json"), true});
    model->fetchRates(QDate::currentDate());
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    EXPECT_EQ(ratesChanges, 1); // loading
    model.reset();
    server.release();
    waitUntil([] { return false; }, 200);
    scheduler().advance(CurrencyModel::requestTimeout);
    EXPECT_EQ(ratesChanges, 1); // the answer reached nothing
}

// ---------------------------------------------------------------- history

TEST_F(CurrencyModelTest, PairHistoryDividesTheTwoSeries) {
    model->reloadRateSeries("EUR", "USD", d2, d1); // either order
    EXPECT_EQ(model->chart().caption, "1 EUR → USD");
    EXPECT_EQ(model->chart().placeholder, "Loading…");
    ASSERT_TRUE(chartSettled());
    EXPECT_EQ(server.requests(), (QStringList{dynamicPath("EUR"), dynamicPath("USD")}));
    EXPECT_FALSE(model->chart().placeholder);
    const auto& series = model->chart().series;
    ASSERT_EQ(series.size(), 4u); // 06.05 has no dollar rate
    EXPECT_EQ(series[0].date, QDate(2024, 5, 2).startOfDay());
    EXPECT_DOUBLE_EQ(series[0].value, 98.2206 / 91.7791);
    EXPECT_EQ(series[3].date, QDate(2024, 5, 7).startOfDay());
}

TEST_F(CurrencyModelTest, RoubleSideNeedsNoRequest) {
    model->reloadRateSeries("RUB", "USD", d1, d2);
    ASSERT_TRUE(chartSettled());
    EXPECT_EQ(server.requests(), QStringList{dynamicPath("USD")});
    ASSERT_EQ(model->chart().series.size(), 4u);
    EXPECT_DOUBLE_EQ(model->chart().series[0].value, 1 / 91.7791);

    model->reloadRateSeries("USD", "RUB", d1, d2);
    ASSERT_TRUE(chartSettled());
    EXPECT_DOUBLE_EQ(model->chart().series[3].value, 91.9499);
}

TEST_F(CurrencyModelTest, PlaceholdersWithoutRequest) {
    model->reloadRateSeries("USD", "USD", d1, d2);
    EXPECT_EQ(model->chart().placeholder, "Pick two different currencies");
    EXPECT_EQ(model->chart().caption, "1 USD → USD");
    model->rateSource = RateSource::ecb;
    model->reloadRateSeries("USD", "RUB", d1, d2);
    EXPECT_EQ(model->chart().placeholder, "Rate history is available for the CBR source");
    EXPECT_TRUE(model->chart().series.empty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CurrencyModelTest, TooFewCommonDaysAndFailures) {
    server.answer(
        RateHistory::dynamicPath("R01820", d1, QDate(2024, 5, 2)),
        {200, R"(<Record Date="02.05.2024" Id="R01820"><Nominal>100</Nominal><Value>59,1</Value></Record>)"});
    server.answer(
        RateHistory::dynamicPath("R01239", d1, QDate(2024, 5, 2)),
        {200, R"(<Record Date="02.05.2024" Id="R01239"><Nominal>1</Nominal><Value>98,2</Value></Record>)"});
    model->reloadRateSeries("JPY", "EUR", d1, QDate(2024, 5, 2));
    ASSERT_TRUE(chartSettled());
    EXPECT_EQ(model->chart().series.size(), 1u);
    EXPECT_EQ(model->chart().placeholder, "No data for this period");

    for (Answer bad : {Answer{500, fixture("cbr_dynamic_usd.xml")}, Answer{200, "<ValCurs/>"},
                       Answer{200, "", false, true}}) {
        server.answer(dynamicPath("USD"), bad);
        model->reloadRateSeries("USD", "EUR", d1, d2);
        ASSERT_TRUE(chartSettled());
        EXPECT_EQ(model->chart().placeholder, "Could not load the rate history");
        EXPECT_TRUE(model->chart().series.empty());
    }
}

TEST_F(CurrencyModelTest, AStaleSeriesDoesNotReplaceALaterPlaceholder) {
    server.answer(dynamicPath("USD"), {200, fixture("cbr_dynamic_usd.xml"), true});
    model->reloadRateSeries("USD", "RUB", d1, d2);
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    model->rateSource = RateSource::ecb;
    model->reloadRateSeries("USD", "EUR", d1, d2);
    server.release();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(model->chart().placeholder, "Rate history is available for the CBR source");
    EXPECT_TRUE(model->chart().series.empty());
    EXPECT_EQ(model->chart().caption, "1 USD → EUR");
}

TEST_F(CurrencyModelTest, AStaleFailureDoesNotReplaceANewerChart) {
    server.answer(dynamicPath("JPY"), {500, "", true});
    model->reloadRateSeries("JPY", "RUB", d1, d2);
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    model->reloadRateSeries("EUR", "RUB", d1, d2);
    ASSERT_TRUE(chartSettled());
    ASSERT_EQ(model->chart().series.size(), 5u);
    const int changes = chartChanges;
    server.release();
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(chartChanges, changes);
    EXPECT_EQ(model->chart().series.size(), 5u);
    EXPECT_FALSE(model->chart().placeholder);
}

TEST_F(CurrencyModelTest, AHistoryRequestWithoutAnswerTimesOut) {
    server.answer(dynamicPath("USD"), {200, fixture("cbr_dynamic_usd.xml"), true});
    model->reloadRateSeries("USD", "RUB", d1, d2);
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    scheduler().advance(CurrencyModel::requestTimeout);
    ASSERT_TRUE(chartSettled());
    EXPECT_EQ(model->chart().placeholder, "Could not load the rate history");
}
