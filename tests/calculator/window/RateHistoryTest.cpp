#include "calculator/window/RateHistory.h"

#include <QFile>
#include <gtest/gtest.h>
#include <iconv.h>

using namespace tovrika;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TOVRIKA_RATE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// glibc's converter, as the reference for one byte; empty when it has no character for it.
QString iconvCp1251(char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1)) return {};
    char in[1] = {byte};
    char out[8] = {};
    char* ip = in;
    char* op = out;
    size_t il = 1, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) return {};
    return QString::fromUtf8(out, op - out);
}

} // namespace

TEST(RateHistory, ValuteIdentifiersCoverEveryCodeButTheRouble) {
    const auto& ids = RateHistory::cbrValuteID();
    EXPECT_EQ(ids.size(), 13);
    EXPECT_FALSE(ids.contains("RUB"));
    EXPECT_EQ(ids.value("USD"), "R01235");
    EXPECT_EQ(ids.value("TRY"), "R01700J");
    EXPECT_EQ(ids.value("BYN"), "R01090B");
    EXPECT_EQ(RateHistory::dynamicPath("R01235", QDate(2024, 4, 17), QDate(2024, 5, 7)),
              "/scripts/XML_dynamic.asp?date_req1=17/04/2024&date_req2=07/05/2024&VAL_NM_RQ=R01235");
}

TEST(RateHistory, DecodesWindows1251AsIconvDoes) {
    // Every byte that glibc's converter maps must come out the same.
    int compared = 0;
    for (int b = 0; b < 256; ++b) {
        const QString expected = iconvCp1251(char(b));
        if (expected.isEmpty()) continue;
        EXPECT_EQ(RateHistory::decode(QByteArray(1, char(b))), expected) << "byte " << b;
        ++compared;
    }
    EXPECT_GE(compared, 255);
    EXPECT_EQ(RateHistory::decode("\xc4\xee\xeb\xeb\xe0\xf0 \xd1\xd8\xc0"), QString::fromUtf8("Доллар США"));
    EXPECT_TRUE(RateHistory::decode(fixture("cbr_dynamic_usd.xml")).contains(QString::fromUtf8("Динамика")));
}

TEST(RateHistory, ReadsTheDynamicAnswer) {
    const auto series = RateHistory::parseCBRDynamic(RateHistory::decode(fixture("cbr_dynamic_usd.xml")));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->size(), 4);
    EXPECT_DOUBLE_EQ(series->value(QDate(2024, 5, 2)), 91.7791);
    EXPECT_DOUBLE_EQ(series->value(QDate(2024, 5, 7)), 91.9499);
    const auto jpy = RateHistory::parseCBRDynamic(RateHistory::decode(fixture("cbr_dynamic_jpy.xml")));
    ASSERT_TRUE(jpy);
    EXPECT_DOUBLE_EQ(jpy->value(QDate(2024, 5, 3)), 0.602); // nominal 100, records on separate lines
}

TEST(RateHistory, SkipsBadRecordsAndKeepsTheLastOfADay) {
    const QString text =
        QStringLiteral(R"(<Record Date="31.02.2024" Id="R"><Nominal>1</Nominal><Value>1,5</Value></Record>)"
                       R"(<Record Date="01.03.2024" Id="R"><Nominal>0</Nominal><Value>2,5</Value></Record>)"
                       R"(<Record Date="02.03.2024" Id="R"><Nominal>1</Nominal><Value>1,2,5</Value></Record>)"
                       R"(<Record Date="03.03.2024" Id="R"><Nominal>1</Nominal><Value>3,5</Value></Record>)"
                       R"(<Record Date="03.03.2024"><Nominal>2</Nominal>  <Value>9</Value></Record>)"
                       R"(<Record Date="04.03.2024"><Nominal>1</Nominal><Extra/><Value>4</Value></Record>)");
    const auto series = RateHistory::parseCBRDynamic(text);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->keys(), QList<QDate>{QDate(2024, 3, 3)});
    EXPECT_DOUBLE_EQ(series->value(QDate(2024, 3, 3)), 4.5);
    EXPECT_FALSE(RateHistory::parseCBRDynamic(QStringLiteral("<ValCurs/>")));
    EXPECT_FALSE(RateHistory::parseCBRDynamic(QString()));
}

TEST(RateHistory, DividesTwoSeriesDayByDay) {
    const RateSeries usd{{QDate(2024, 5, 2), 90}, {QDate(2024, 5, 3), 92}, {QDate(2024, 5, 7), 91}};
    const RateSeries eur{
        {QDate(2024, 5, 2), 99}, {QDate(2024, 5, 3), 0}, {QDate(2024, 5, 6), 98}, {QDate(2024, 5, 7), 100}};
    auto points = RateHistory::divide(eur, usd); // dollars per euro; 06.05 has no dollar rate
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].date, QDate(2024, 5, 2).startOfDay());
    EXPECT_DOUBLE_EQ(points[0].value, 1.1);
    EXPECT_DOUBLE_EQ(points[1].value, 0.0);
    EXPECT_DOUBLE_EQ(points[2].value, 100.0 / 91);
    points = RateHistory::divide(usd, eur); // a zero divisor leaves the day out
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].date, QDate(2024, 5, 7).startOfDay());

    // RUB to USD is one over the dollar's rouble rate, only for the dollar's days.
    const RateSeries rub = RateHistory::roubleSeries(QDate(2024, 5, 1), QDate(2024, 5, 7));
    EXPECT_EQ(rub.size(), 7);
    points = RateHistory::divide(rub, usd);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].value, 1.0 / 90);
    points = RateHistory::divide(usd, rub);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[2].value, 91.0);
    EXPECT_TRUE(RateHistory::roubleSeries(QDate(2024, 5, 2), QDate(2024, 5, 1)).isEmpty());
    EXPECT_EQ(RateHistory::roubleSeries(QDate(2024, 5, 2), QDate(2024, 5, 2)).size(), 1);
}
