// Offscreen tests of the currency mode's body against rate services on 127.0.0.1.
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CurrencyModel.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/LoopbackHttpServer.h"
#include "calculator/window/RateChartView.h"
#include "platform/Defaults.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace tovrika;
using Controller = CalculatorWindowController;
using tovrika::test::LoopbackHttpServer;
using tovrika::test::waitUntil;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TOVRIKA_RATE_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

QByteArray dynamicAnswer(const QDate& today, std::initializer_list<int> days, double base) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><ValCurs ID=\"R\">";
    for (int d : days)
        xml += "<Record Date=\"" + today.addDays(d).toString("dd.MM.yyyy").toLatin1() +
               "\" Id=\"R\"><Nominal>1</Nominal><Value>" +
               QByteArray::number(base + d * 0.25).replace('.', ',') + "</Value></Record>";
    return xml + "</ValCurs>";
}

class CurrencyBodyTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        ASSERT_TRUE(server.listening());
        auto& defaults = platform::service<platform::Defaults>();
        for (const char* key : {CurrencyModel::cbrAddressKey, CurrencyModel::ecbAddressKey,
                                CurrencyModel::erapiAddressKey, CurrencyModel::historyAddressKey})
            defaults.set(key, server.address());
        server.answer("/daily_json.js", {200, fixture("cbr_daily.json")});
        server.answer("/stats/eurofxref/eurofxref-daily.xml", {200, fixture("ecb_daily.xml")});
        server.answer("/v6/latest/USD", {200, fixture("erapi_latest.json")});
        const QDate today = QDate::currentDate();
        // The dollar on four days of the default range, the euro on five.
        server.answer(RateHistory::dynamicPath("R01235", today.addMonths(-1), today),
                      {200, dynamicAnswer(today, {-9, -8, -5, -2}, 90)});
        server.answer(RateHistory::dynamicPath("R01239", today.addMonths(-1), today),
                      {200, dynamicAnswer(today, {-9, -8, -6, -5, -2}, 98)});
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }

    static void switchTo(Controller* c, CalcMode mode) {
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
    }
    template <typename T> static T* find(Controller* c, const char* name) {
        return c->body()->findChild<T*>(QLatin1String(name));
    }
    static QString text(Controller* c, const char* name) { return find<QLabel>(c, name)->text(); }
    static RateChartView* chart(Controller* c) { return find<RateChartView>(c, "rateChart"); }
    static bool chartLoaded(Controller* c) {
        return waitUntil([c] { return chart(c) && chart(c)->placeholder != QStringLiteral("Loading…"); });
    }

    LoopbackHttpServer server;
};

} // namespace

TEST_F(CurrencyBodyTest, BuildsTheConverterAndAdoptsTheBanksRates) {
    server.answer("/daily_json.js", {200, fixture("cbr_daily.json"), true});
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    ASSERT_NE(find<QLineEdit>(c, "currencyInput"), nullptr);
    EXPECT_EQ(find<QLineEdit>(c, "currencyInput")->text(), "1");
    EXPECT_EQ(find<QComboBox>(c, "currencySourcePopup")->currentText(), "ЦБ РФ (cbr.ru)");
    EXPECT_EQ(find<QComboBox>(c, "currencySourcePopup")->count(), 3);
    EXPECT_EQ(find<QComboBox>(c, "currencyFromPopup")->currentText(), "USD");
    EXPECT_EQ(find<QComboBox>(c, "currencyToPopup")->currentText(), "RUB");
    EXPECT_EQ(find<QComboBox>(c, "currencyToPopup")->count(), 14);
    EXPECT_EQ(text(c, "currencyResult"), "92"); // offline table, before any answer
    EXPECT_EQ(text(c, "currencyStatus"), "Loading…");
    EXPECT_EQ(text(c, "currencyDateLabel"), "");
    EXPECT_EQ(find<QDateEdit>(c, "rateFromDate")->date(), QDate::currentDate().addMonths(-1));

    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    server.release();
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") != "Loading…"; }));
    EXPECT_EQ(text(c, "currencyStatus"), "ЦБ РФ — live");
    EXPECT_EQ(text(c, "currencyDateLabel"), "Rate date: 2024-05-17");
    EXPECT_EQ(text(c, "currencyResult"), "90");

    // Every edit converts at once.
    auto* input = find<QLineEdit>(c, "currencyInput");
    input->clear();
    QTest::keyClicks(input, "1,5");
    EXPECT_EQ(text(c, "currencyResult"), "135");
    QTest::keyClicks(input, "x");
    EXPECT_EQ(text(c, "currencyResult"), "Not a number");
    input->clear();
    EXPECT_EQ(text(c, "currencyResult"), "");
}

TEST_F(CurrencyBodyTest, ServiceSwitchNamesMissingCodesAndTheChartNeedsTheBank) {
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") == "ЦБ РФ — live"; }));
    ASSERT_TRUE(chartLoaded(c));
    EXPECT_EQ(chart(c)->series.size(), 4u);
    EXPECT_EQ(chart(c)->caption, "1 USD → RUB");

    find<QComboBox>(c, "currencySourcePopup")->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus").startsWith("ЕЦБ"); }));
    EXPECT_EQ(text(c, "currencyStatus"), "ЕЦБ — live; RUB: not in this feed, older rate");
    // Changing the service leaves the chart; the next pair change shows the bank-only placeholder.
    EXPECT_EQ(chart(c)->series.size(), 4u);
    find<QComboBox>(c, "currencyToPopup")->setCurrentText("EUR");
    EXPECT_EQ(text(c, "currencyStatus"), "ЕЦБ — live");
    EXPECT_EQ(text(c, "currencyResult"), KeypadCalculator::trimmed(1 / 1.085));
    EXPECT_EQ(chart(c)->placeholder, "Rate history is available for the CBR source");
    EXPECT_TRUE(chart(c)->series.empty());
    EXPECT_EQ(chart(c)->caption, "1 USD → EUR");

    // Another mode and back: the service and rates stay, the controls start again.
    switchTo(c, CalcMode::simple);
    switchTo(c, CalcMode::currency);
    EXPECT_EQ(find<QComboBox>(c, "currencySourcePopup")->currentIndex(), 1);
    EXPECT_EQ(find<QComboBox>(c, "currencyToPopup")->currentText(), "RUB");
    EXPECT_EQ(text(c, "currencyResult"), "90"); // the bank's rouble rate, kept from before
    EXPECT_EQ(chart(c)->placeholder, "Rate history is available for the CBR source");
}

TEST_F(CurrencyBodyTest, OfflineStateWithoutAnyService) {
    server.answer("/daily_json.js", {200, "", false, true});
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") != "Loading…"; }));
    EXPECT_EQ(text(c, "currencyStatus"), "Offline rates");
    EXPECT_EQ(text(c, "currencyResult"), "92");
    EXPECT_EQ(text(c, "currencyDateLabel"), "");
}

TEST_F(CurrencyBodyTest, ClosingTheWindowWhileARequestRuns) {
    server.answer("/daily_json.js", {200, fixture("cbr_daily.json"), true});
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    ASSERT_TRUE(waitUntil([this] { return server.held() == 1; }));
    c->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calculatorWindows().controllers().empty());
    server.release();
    waitUntil([] { return false; }, 200);
    scheduler().advance(CurrencyModel::requestTimeout);
    EXPECT_EQ(server.requests().count("/daily_json.js"), 1);
}

TEST_F(CurrencyBodyTest, ChartRendersOffscreen) {
    RateChartView view;
    view.resize(460, 234);
    view.caption = "1 EUR → RUB";
    const auto eur = RateHistory::parseCBRDynamic(RateHistory::decode(fixture("cbr_dynamic_eur.xml")));
    ASSERT_TRUE(eur);
    view.series = RateHistory::divide(*eur, RateHistory::roubleSeries(QDate(2024, 5, 1), QDate(2024, 5, 7)));
    view.hoverX = 300;
    const QImage image = view.grab().toImage();
    if (const QByteArray dir = qgetenv("TOVRIKA_CHART_PNG_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + "/rate-chart.png");
    // Background in the corner, the green line through the first point, the yellow read-out dot.
    const QColor corner = image.pixelColor(1, 1);
    EXPECT_EQ(corner.rgb(), CalcSkin::chartBackground().resolved(true).rgb());
    int green = 0, yellow = 0;
    for (int y = 16; y < 216; ++y)
        for (int x = 52; x < 452; ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.green() > 150 && p.red() < 120 && p.blue() < 140) ++green;
            if (p.red() > 200 && p.green() > 180 && p.blue() < 80) ++yellow;
        }
    EXPECT_GT(green, 400);
    EXPECT_GT(yellow, 10);

    // One point with its placeholder shows the text, not an empty chart.
    view.series.resize(1);
    view.placeholder = "No data for this period";
    view.hoverX.reset();
    const QImage one = view.grab().toImage();
    int ink = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixelColor(x, y) != corner) ++ink;
    EXPECT_GT(ink, 50);
    for (int x = 52; x < 452; ++x)
        EXPECT_EQ(one.pixelColor(x, 216), corner) << "no plot at " << x;
}

TEST_F(CurrencyBodyTest, TextsSpeakRussian) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    for (const char* source :
         {"Offline rates", "Loading…", "live", "%1: not in this feed, older rate",
          "Rate date:", "latest only", "Not a number", "Today", "Chart:", "Month", "Year",
          "Rate history is available for the CBR source", "Pick two different currencies",
          "No data for this period", "Could not load the rate history"})
        EXPECT_NE(QCoreApplication::translate("CurrencyRates", source), QString::fromUtf8(source)) << source;
    server.answer("/daily_json.js", {404, ""});
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    EXPECT_EQ(find<QPushButton>(c, "currencyToday")->text(), "Сегодня");
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") == "Офлайн-курсы"; }));
    QCoreApplication::removeTranslator(&russian);
}

TEST_F(CurrencyBodyTest, DayPickerTodayAndRangeButtonsAskTheServices) {
    Controller* c = calculatorWindows().openNew();
    switchTo(c, CalcMode::currency);
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") == "ЦБ РФ — live"; }));
    const QDate today = QDate::currentDate();
    const QDate past = today.addDays(-40);
    const QString archive = "/archive/" + CurrencyRates::ymd(past, "/") + "/daily_json.js";
    find<QDateEdit>(c, "currencyDatePicker")->setDate(past);
    ASSERT_TRUE(waitUntil([this, archive] { return server.requests().contains(archive); }));
    ASSERT_TRUE(
        waitUntil([c] { return text(c, "currencyStatus") == "Offline rates"; })); // 404: no file that day
    EXPECT_EQ(text(c, "currencyResult"), "90"); // the rates adopted before stay

    const int asked = server.requests().count("/daily_json.js");
    QTest::mouseClick(find<QPushButton>(c, "currencyToday"), Qt::LeftButton);
    EXPECT_EQ(find<QDateEdit>(c, "currencyDatePicker")->date(), today);
    ASSERT_TRUE(waitUntil([c] { return text(c, "currencyStatus") == "ЦБ РФ — live"; }));
    EXPECT_EQ(server.requests().count("/daily_json.js"), asked + 1); // one request per press

    // Year: one reload over a year back; Month brings the default range back.
    QTest::mouseClick(find<QPushButton>(c, "rateSeriesYear"), Qt::LeftButton);
    EXPECT_EQ(find<QDateEdit>(c, "rateFromDate")->date(), today.addYears(-1));
    const QString yearPath = RateHistory::dynamicPath("R01235", today.addYears(-1), today);
    ASSERT_TRUE(waitUntil([this, yearPath] { return server.requests().contains(yearPath); }));
    EXPECT_EQ(server.requests().count(yearPath), 1);
    ASSERT_TRUE(chartLoaded(c));
    EXPECT_EQ(chart(c)->placeholder, "Could not load the rate history"); // the test serves no year
    QTest::mouseClick(find<QPushButton>(c, "rateSeriesMonth"), Qt::LeftButton);
    EXPECT_EQ(find<QDateEdit>(c, "rateFromDate")->date(), today.addMonths(-1));
    ASSERT_TRUE(chartLoaded(c));
    EXPECT_EQ(chart(c)->series.size(), 4u);
}
