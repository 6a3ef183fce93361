// The currency mode: the converter with its rate service and day, the status and date lines, and
// the rate-history chart of the chosen pair. Rates, the service and the requests live in the
// window's CurrencyModel, which outlives the body.
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CurrencyModel.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/RateChartView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("CurrencyRates", text);
}

CurrencyModel* currencyModel(CalculatorWindowController& window) {
    auto* model =
        window.findChild<CurrencyModel*>(QStringLiteral("currencyModel"), Qt::FindDirectChildrenOnly);
    if (!model) {
        model = new CurrencyModel(&window);
        model->setObjectName(QStringLiteral("currencyModel"));
    }
    return model;
}

QDateEdit* datePicker(const QString& name, const QDate& value) {
    auto* picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(false);
    picker->setMaximumDate(QDate::currentDate());
    picker->setDate(value);
    return picker;
}

QLabel* smallLabel(const QString& name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(calcFont(10));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QComboBox* currencyPopup(const QString& name, const QString& selected) {
    auto* popup = new QComboBox;
    popup->setObjectName(name);
    popup->addItems(CurrencyRates::currencyCodes());
    popup->setCurrentText(selected);
    return popup;
}

QPushButton* roundedButton(const QString& name, const QString& title) {
    auto* b = new QPushButton(title);
    b->setObjectName(name);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

QDate monthBefore(const QDate& day) {
    const QDate d = day.addMonths(-1);
    return d.isValid() ? d : day;
}

void buildCurrencyBody(CalculatorWindowController& window, QWidget* body) {
    CurrencyModel* model = currencyModel(window);
    const QDate today = QDate::currentDate();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("currencyBody"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    auto* sourcePopup = new QComboBox;
    sourcePopup->setObjectName(QStringLiteral("currencySourcePopup"));
    for (RateSource s : {RateSource::cbr, RateSource::ecb, RateSource::erapi})
        sourcePopup->addItem(CurrencyRates::popupTitle(s));
    sourcePopup->setCurrentIndex(int(model->rateSource));

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    QDateEdit* datePickerField = datePicker(QStringLiteral("currencyDatePicker"), today);
    QPushButton* todayButton = roundedButton(QStringLiteral("currencyToday"), tr("Today"));
    dateRow->addWidget(datePickerField, 1);
    dateRow->addWidget(todayButton);

    QLabel* dateLabel = smallLabel(QStringLiteral("currencyDateLabel"), QString());
    auto* input = new QLineEdit(QStringLiteral("1"));
    input->setObjectName(QStringLiteral("currencyInput"));
    input->setFont(calcFont(22));
    QComboBox* fromPopup = currencyPopup(QStringLiteral("currencyFromPopup"), QStringLiteral("USD"));
    QComboBox* toPopup = currencyPopup(QStringLiteral("currencyToPopup"), QStringLiteral("RUB"));
    auto* result = new QLabel;
    result->setObjectName(QStringLiteral("currencyResult"));
    result->setFont(calcFont(24, QFont::Medium));
    result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel* status = smallLabel(QStringLiteral("currencyStatus"), tr("Offline rates"));

    auto* chartRow = new QHBoxLayout;
    chartRow->setSpacing(8);
    QDateEdit* rateFrom = datePicker(QStringLiteral("rateFromDate"), monthBefore(today));
    QDateEdit* rateTo = datePicker(QStringLiteral("rateToDate"), today);
    QPushButton* month = roundedButton(QStringLiteral("rateSeriesMonth"), tr("Month"));
    QPushButton* year = roundedButton(QStringLiteral("rateSeriesYear"), tr("Year"));
    chartRow->addWidget(new QLabel(tr("Chart:")));
    chartRow->addWidget(rateFrom, 1);
    chartRow->addWidget(new QLabel(QStringLiteral("…")));
    chartRow->addWidget(rateTo, 1);
    chartRow->addWidget(month);
    chartRow->addWidget(year);

    auto* chart = new RateChartView;
    // Qt's controls stand taller than the fixed window was drawn for: a lower floor keeps the
    // chart's date labels inside the window.
    chart->setMinimumHeight(110);
    chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    column->addWidget(sourcePopup);
    column->addLayout(dateRow);
    column->addWidget(dateLabel);
    column->addWidget(input);
    column->addWidget(fromPopup);
    column->addWidget(toPopup);
    column->addWidget(result);
    column->addWidget(status);
    column->addLayout(chartRow);
    column->addWidget(chart, 1);
    body->layout()->addWidget(content);

    // Everything below runs while these views live; the model's callbacks outlive them.
    QPointer<QWidget> alive(content);
    auto convert = [=] {
        if (!alive) return;
        const QString from = fromPopup->currentText(), to = toPopup->currentText();
        result->setText(CurrencyRates::convert(input->text(), from, to, model->currencyRates));
        status->setText(model->statusText(from, to));
    };
    auto fetch = [=] { model->fetchRates(datePickerField->date()); };
    auto reload = [=] {
        model->reloadRateSeries(fromPopup->currentText(), toPopup->currentText(), rateFrom->date(),
                                rateTo->date());
    };
    auto setRange = [=](const QDate& from) {
        const QSignalBlocker b1(rateFrom), b2(rateTo);
        const QDate now = QDate::currentDate();
        rateTo->setMaximumDate(now);
        rateFrom->setMaximumDate(now);
        rateTo->setDate(now);
        rateFrom->setDate(from.isValid() ? from : now);
        reload();
    };

    model->onRatesChanged = [=] {
        if (!alive) return;
        dateLabel->setText(model->dateLabel());
        convert();
    };
    model->onChartChanged = [=] {
        if (!alive) return;
        chart->series = model->chart().series;
        chart->caption = model->chart().caption;
        chart->placeholder = model->chart().placeholder;
        chart->update();
    };

    QObject::connect(sourcePopup, &QComboBox::currentIndexChanged, content, [=](int index) {
        model->rateSource = CurrencyRates::sourceForIndex(index);
        fetch();
    });
    QObject::connect(datePickerField, &QDateEdit::dateChanged, content, fetch);
    QObject::connect(todayButton, &QPushButton::clicked, content, [=] {
        {
            const QSignalBlocker blocker(datePickerField);
            datePickerField->setMaximumDate(QDate::currentDate());
            datePickerField->setDate(QDate::currentDate());
        }
        fetch();
    });
    QObject::connect(input, &QLineEdit::textChanged, content, convert);
    QObject::connect(input, &QLineEdit::returnPressed, content, convert);
    for (QComboBox* popup : {fromPopup, toPopup})
        QObject::connect(popup, &QComboBox::currentIndexChanged, content, [=] {
            convert();
            reload();
        });
    QObject::connect(rateFrom, &QDateEdit::dateChanged, content, reload);
    QObject::connect(rateTo, &QDateEdit::dateChanged, content, reload);
    QObject::connect(month, &QPushButton::clicked, content,
                     [=] { setRange(monthBefore(QDate::currentDate())); });
    QObject::connect(year, &QPushButton::clicked, content,
                     [=] { setRange(QDate::currentDate().addYears(-1)); });

    convert();
    fetch();
    reload();
}

} // namespace

void registerCurrencyModes(ModeBuilderTable& table) {
    ModeBuilder currency;
    currency.build = [](CalculatorWindowController& window, QWidget* body) {
        buildCurrencyBody(window, body);
    };
    table.add(CalcMode::currency, currency);
}

} // namespace tovrika
