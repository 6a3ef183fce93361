#include "calculator/window/CurrencyRates.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TOVRIKA_RATE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

const QDate today(2024, 5, 17);

} // namespace

TEST(CurrencyRates, CodesAndOfflineTable) {
    EXPECT_EQ(CurrencyRates::currencyCodes().join(','),
              "USD,EUR,RUB,GBP,JPY,CNY,KZT,TRY,UAH,BYN,CHF,PLN,AED,INR");
    const auto table = CurrencyRates::offlineTable();
    EXPECT_EQ(table.size(), 14);
    for (const QString& code : CurrencyRates::currencyCodes())
        EXPECT_GT(table.value(code), 0) << code.toStdString();
    EXPECT_EQ(table.value("RUB"), 92.0);
    EXPECT_EQ(table.value("AED"), 3.67);
}

TEST(CurrencyRates, SourcePopupIndexAndPaths) {
    EXPECT_EQ(CurrencyRates::sourceForIndex(0), RateSource::cbr);
    EXPECT_EQ(CurrencyRates::sourceForIndex(1), RateSource::ecb);
    EXPECT_EQ(CurrencyRates::sourceForIndex(2), RateSource::erapi);
    EXPECT_EQ(CurrencyRates::sourceForIndex(-1), RateSource::cbr);
    EXPECT_EQ(CurrencyRates::sourceForIndex(7), RateSource::cbr);
    EXPECT_EQ(CurrencyRates::ymd(QDate(2024, 3, 5), "/"), "2024/03/05");
    EXPECT_EQ(CurrencyRates::ymd(QDate(2024, 3, 5), "-"), "2024-03-05");
    EXPECT_EQ(CurrencyRates::cbrPath(today, today), "/daily_json.js");
    EXPECT_EQ(CurrencyRates::cbrPath(QDate(2024, 3, 5), today), "/archive/2024/03/05/daily_json.js");
}

TEST(CurrencyRates, CbrAnswerGivesUnitsPerDollarForTheOfferedCodes) {
    const auto set = CurrencyRates::parseCBR(fixture("cbr_daily.json"), today);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->label, "ЦБ РФ");
    EXPECT_EQ(set->date, "2024-05-17");
    EXPECT_FALSE(set->note);
    EXPECT_EQ(set->rates.size(), 14); // AUD dropped
    EXPECT_FALSE(set->rates.contains("AUD"));
    EXPECT_DOUBLE_EQ(set->rates.value("USD"), 1.0);
    EXPECT_DOUBLE_EQ(set->rates.value("RUB"), 90.0);
    EXPECT_DOUBLE_EQ(set->rates.value("EUR"), 90.0 / 97.2);
    EXPECT_DOUBLE_EQ(set->rates.value("JPY"), 90.0 / 0.576);  // nominal 100
    EXPECT_DOUBLE_EQ(set->rates.value("KZT"), 90.0 / 0.2025); // nominal 100
    EXPECT_DOUBLE_EQ(set->rates.value("TRY"), 90.0 / 2.8125); // nominal 10
}

TEST(CurrencyRates, CbrAnswerEdgeCases) {
    // Without "Date" the picked day is the date.
    auto set = CurrencyRates::parseCBR(R"({"Valute":{"USD":{"CharCode":"USD","Nominal":1,"Value":80}}})",
                                       QDate(2023, 1, 9));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->date, "2023-01-09");
    EXPECT_DOUBLE_EQ(set->rates.value("RUB"), 80.0);
    // Bad single entries are skipped.
    set = CurrencyRates::parseCBR(R"({"Date":7,"Valute":{
        "USD":{"CharCode":"USD","Nominal":1,"Value":80},
        "EUR":{"CharCode":"EUR","Nominal":0,"Value":90},
        "GBP":{"CharCode":"GBP","Nominal":1,"Value":"100"},
        "CNY":{"CharCode":7,"Nominal":1,"Value":11},
        "CHF":{"CharCode":"CHF","Nominal":1,"Value":0}}})",
                                  today);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->date, "2024-05-17");
    EXPECT_EQ(QStringList(set->rates.keys()).join(','), "RUB,USD");

    const char* failing[] = {
        "",
        "[1,2]",
        "not json",
        R"({"Valute":[]})",
        R"({"Date":"2024-05-17"})",
        R"({"Valute":{"USD":{"CharCode":"USD","Nominal":1,"Value":80},"X":5}})", // not an object of objects
        R"({"Valute":{"EUR":{"CharCode":"EUR","Nominal":1,"Value":90}}})",       // no dollar
        R"({"Valute":{"USD":{"CharCode":"USD","Nominal":1,"Value":0}}})",        // a dollar worth nothing
    };
    for (const char* body : failing)
        EXPECT_FALSE(CurrencyRates::parseCBR(body, today)) << body;
}

TEST(CurrencyRates, EcbAnswerInEurosBecomesUnitsPerDollar) {
    auto set = CurrencyRates::parseECB(fixture("ecb_daily.xml"), today, today);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->label, "ЕЦБ");
    EXPECT_EQ(set->date, "2024-05-17");
    EXPECT_FALSE(set->note);
    EXPECT_DOUBLE_EQ(set->rates.value("USD"), 1.0);
    EXPECT_DOUBLE_EQ(set->rates.value("EUR"), 1 / 1.085);
    EXPECT_DOUBLE_EQ(set->rates.value("JPY"), 168.61 / 1.085);
    for (const char* lacking : {"RUB", "KZT", "UAH", "BYN", "AED", "ZAR", "CZK"})
        EXPECT_FALSE(set->rates.contains(lacking)) << lacking;
    EXPECT_EQ(set->rates.size(), 9);

    set = CurrencyRates::parseECB(fixture("ecb_daily.xml"), QDate(2024, 5, 1), today);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->note, "latest only");
}

TEST(CurrencyRates, EcbAnswerEdgeCases) {
    // Later match wins, an unreadable number is skipped, no time gives no date.
    auto set = CurrencyRates::parseECB(R"(<Cube currency="USD" rate="2"/><Cube currency="GBP" rate="1.2.3"/>
        <Cube currency="USD"   rate="1.25"/>)",
                                       today, today);
    ASSERT_TRUE(set);
    EXPECT_DOUBLE_EQ(set->rates.value("EUR"), 0.8);
    EXPECT_FALSE(set->rates.contains("GBP"));
    EXPECT_FALSE(set->date);

    const QByteArray failing[] = {
        "",
        R"(<Cube currency="GBP" rate="0.85"/>)",
        R"(<Cube currency="USD" rate="0"/>)",
        R"(<Cube currency="USD" rate="1..2"/>)",
        QByteArray("<Cube currency=\"USD\" rate=\"1.08\"/>\xff\xfe"), // not UTF-8
    };
    for (const QByteArray& body : failing)
        EXPECT_FALSE(CurrencyRates::parseECB(body, today, today)) << body.data();
}

TEST(CurrencyRates, ErApiAnswerKeepsEveryCode) {
    auto set = CurrencyRates::parseERAPI(fixture("erapi_latest.json"), today, today);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->label, "ER-API");
    EXPECT_EQ(set->date, "17 May 2024");
    EXPECT_FALSE(set->note);
    EXPECT_TRUE(set->rates.contains("AFN"));
    EXPECT_DOUBLE_EQ(set->rates.value("RUB"), 91.0);
    EXPECT_DOUBLE_EQ(set->rates.value("USD"), 1.0);

    set =
        CurrencyRates::parseERAPI(R"({"time_last_update_utc":"  17   May 2024","rates":{"USD":3,"EUR":0.9}})",
                                  QDate(2024, 5, 1), today);
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->date); // three words
    EXPECT_EQ(set->note, "latest only");
    EXPECT_DOUBLE_EQ(set->rates.value("USD"), 1.0);
    set = CurrencyRates::parseERAPI(R"({"time_last_update_utc":5,"rates":{}})", today, today);
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->date);

    for (const char* body : {"", "[]", R"({"rates":[1]})", R"({"result":"error"})",
                             R"({"rates":{"EUR":"0.9"}})", R"({"rates":{"EUR":0.9,"GBP":null}})"})
        EXPECT_FALSE(CurrencyRates::parseERAPI(body, today, today)) << body;
}

TEST(CurrencyRates, AdoptionTakesOnlyFinitePositiveRatesAndRemovesNothing) {
    QMap<QString, double> table = CurrencyRates::offlineTable();
    const auto taken = CurrencyRates::adopt(table, {{"USD", 1.0},
                                                    {"EUR", 0.5},
                                                    {"GBP", 0.0},
                                                    {"JPY", -3},
                                                    {"CNY", qInf()},
                                                    {"KZT", qQNaN()},
                                                    {"XYZ", 2}});
    EXPECT_EQ(taken, (QSet<QString>{"USD", "EUR", "XYZ"}));
    EXPECT_EQ(table.value("EUR"), 0.5);
    EXPECT_EQ(table.value("GBP"), 0.79);
    EXPECT_EQ(table.value("JPY"), 155.0);
    EXPECT_EQ(table.value("CNY"), 7.2);
    EXPECT_EQ(table.value("KZT"), 470.0);
    EXPECT_EQ(table.value("XYZ"), 2.0);
    EXPECT_EQ(table.size(), 15);
}

TEST(CurrencyRates, Conversion) {
    const auto table = CurrencyRates::offlineTable();
    struct Case {
        const char* amount;
        const char* from;
        const char* to;
        const char* result;
    } cases[] = {
        {"1,5", "USD", "RUB", "138"},
        {"1e3", "USD", "EUR", "920"},
        {"1", "USD", "RUB", "92"},
        {"7.25", "GBP", "GBP", "7.25"},
        {"100", "RUB", "JPY", "168.4782609"},
        {"-2", "EUR", "USD", "-2.173913043"},
        {"1", "XXX", "RUB", "92"}, // unknown codes count as 1
        {"", "USD", "RUB", ""},
        // Text that is no number says so instead of converting 0.
        {"abc", "USD", "RUB", "Not a number"},
        {" 5", "USD", "RUB", "Not a number"},
        {"5 ", "USD", "RUB", "Not a number"},
        {"1 000", "USD", "RUB", "Not a number"},
        {"1,000.5", "USD", "RUB", "Not a number"},
        {"\u22125", "USD", "RUB", "Not a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyRates::convert(QString::fromUtf8(c.amount), c.from, c.to, table),
                  QString::fromUtf8(c.result))
            << c.amount << " " << c.from << "->" << c.to;
}

TEST(CurrencyRates, DateLabelAndLiveStatus) {
    EXPECT_EQ(CurrencyRates::dateLabel("2024-05-17", std::nullopt), "Rate date: 2024-05-17");
    EXPECT_EQ(CurrencyRates::dateLabel("17 May 2024", QString("latest only")),
              "Rate date: 17 May 2024  (latest only)");
    EXPECT_EQ(CurrencyRates::liveStatus("ЕЦБ", {}), "ЕЦБ — live");
    EXPECT_EQ(CurrencyRates::liveStatus("ЕЦБ", {"RUB"}), "ЕЦБ — live; RUB: not in this feed, older rate");
    EXPECT_EQ(CurrencyRates::liveStatus("ЕЦБ", {"RUB", "KZT"}),
              "ЕЦБ — live; RUB, KZT: not in this feed, older rate");
}
