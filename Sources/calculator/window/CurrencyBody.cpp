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

QString trRates(const char* text) {
    return QCoreApplication::translate("CurrencyRates", text);
}

CurrencyModel* currencyModel(CalculatorWindowController& window) {
    auto* model =
        window.findChild<CurrencyModel*>(QStringLiteral("currencyModel"), Qt::FindDirectChildrenOnly);
    if (!model) {
        const CalculatorServices& services = window.windows().platformServices();
        model = new CurrencyModel(&services.defaults, services.scheduler, &window);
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

// The mode's content: the converter, its status lines and the chart of the chosen pair. It owns
// its views; the model and its requests outlive it.
class CurrencyBody : public QWidget {
public:
    explicit CurrencyBody(CurrencyModel& model) : model_(model) {
        setObjectName(QStringLiteral("currencyBody"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(10);
        buildConverter(column);
        buildChart(column);
        followModel();
        connectConverter();
        connectChart();
        convert();
        fetch();
        reload();
    }

private:
    void buildConverter(QVBoxLayout* column) {
        const QDate today = QDate::currentDate();
        sourcePopup_ = new QComboBox;
        sourcePopup_->setObjectName(QStringLiteral("currencySourcePopup"));
        for (RateSource s : {RateSource::cbr, RateSource::ecb, RateSource::erapi})
            sourcePopup_->addItem(CurrencyRates::popupTitle(s));
        sourcePopup_->setCurrentIndex(int(model_.rateSource));

        auto* dateRow = new QHBoxLayout;
        dateRow->setSpacing(8);
        day_ = datePicker(QStringLiteral("currencyDatePicker"), today);
        today_ = roundedButton(QStringLiteral("currencyToday"), trRates("Today"));
        dateRow->addWidget(day_, 1);
        dateRow->addWidget(today_);

        dateLabel_ = smallLabel(QStringLiteral("currencyDateLabel"), QString());
        input_ = new QLineEdit(QStringLiteral("1"));
        input_->setObjectName(QStringLiteral("currencyInput"));
        input_->setFont(calcFont(22));
        fromPopup_ = currencyPopup(QStringLiteral("currencyFromPopup"), QStringLiteral("USD"));
        toPopup_ = currencyPopup(QStringLiteral("currencyToPopup"), QStringLiteral("RUB"));
        result_ = new QLabel;
        result_->setObjectName(QStringLiteral("currencyResult"));
        result_->setFont(calcFont(24, QFont::Medium));
        result_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        status_ = smallLabel(QStringLiteral("currencyStatus"), trRates("Offline rates"));

        column->addWidget(sourcePopup_);
        column->addLayout(dateRow);
        column->addWidget(dateLabel_);
        column->addWidget(input_);
        column->addWidget(fromPopup_);
        column->addWidget(toPopup_);
        column->addWidget(result_);
        column->addWidget(status_);
    }

    void buildChart(QVBoxLayout* column) {
        const QDate today = QDate::currentDate();
        auto* chartRow = new QHBoxLayout;
        chartRow->setSpacing(8);
        rateFrom_ = datePicker(QStringLiteral("rateFromDate"), monthBefore(today));
        rateTo_ = datePicker(QStringLiteral("rateToDate"), today);
        month_ = roundedButton(QStringLiteral("rateSeriesMonth"), trRates("Month"));
        year_ = roundedButton(QStringLiteral("rateSeriesYear"), trRates("Year"));
        chartRow->addWidget(new QLabel(trRates("Chart:")));
        chartRow->addWidget(rateFrom_, 1);
        chartRow->addWidget(new QLabel(QStringLiteral("…")));
        chartRow->addWidget(rateTo_, 1);
        chartRow->addWidget(month_);
        chartRow->addWidget(year_);

        chart_ = new RateChartView;
        // Qt's controls stand taller than the fixed window was drawn for: a lower floor keeps the
        // chart's date labels inside the window.
        chart_->setMinimumHeight(110);
        chart_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addLayout(chartRow);
        column->addWidget(chart_, 1);
    }

    // The model's callbacks outlive this body: they check that it still lives.
    void followModel() {
        QPointer<CurrencyBody> self(this);
        model_.onRatesChanged = [self] {
            if (!self) return;
            self->dateLabel_->setText(self->model_.dateLabel());
            self->convert();
        };
        model_.onChartChanged = [self] {
            if (!self) return;
            const auto& chart = self->model_.chart();
            self->chart_->series = chart.series;
            self->chart_->caption = chart.caption;
            self->chart_->placeholder = chart.placeholder;
            self->chart_->update();
        };
    }

    void connectConverter() {
        connect(sourcePopup_, &QComboBox::currentIndexChanged, this, [this](int index) {
            model_.rateSource = CurrencyRates::sourceForIndex(index);
            fetch();
        });
        connect(day_, &QDateEdit::dateChanged, this, [this] { fetch(); });
        connect(today_, &QPushButton::clicked, this, [this] {
            {
                const QSignalBlocker blocker(day_);
                day_->setMaximumDate(QDate::currentDate());
                day_->setDate(QDate::currentDate());
            }
            fetch();
        });
        connect(input_, &QLineEdit::textChanged, this, [this] { convert(); });
        connect(input_, &QLineEdit::returnPressed, this, [this] { convert(); });
        for (QComboBox* popup : {fromPopup_, toPopup_})
            connect(popup, &QComboBox::currentIndexChanged, this, [this] {
                convert();
                reload();
            });
    }

    void connectChart() {
        connect(rateFrom_, &QDateEdit::dateChanged, this, [this] { reload(); });
        connect(rateTo_, &QDateEdit::dateChanged, this, [this] { reload(); });
        connect(month_, &QPushButton::clicked, this, [this] { setRange(monthBefore(QDate::currentDate())); });
        connect(year_, &QPushButton::clicked, this, [this] { setRange(QDate::currentDate().addYears(-1)); });
    }

    void convert() {
        const QString from = fromPopup_->currentText(), to = toPopup_->currentText();
        result_->setText(CurrencyRates::convert(input_->text(), from, to, model_.currencyRates));
        status_->setText(model_.statusText(from, to));
    }
    void fetch() { model_.fetchRates(day_->date()); }
    void reload() {
        model_.reloadRateSeries(fromPopup_->currentText(), toPopup_->currentText(), rateFrom_->date(),
                                rateTo_->date());
    }
    void setRange(const QDate& from) {
        {
            const QSignalBlocker b1(rateFrom_), b2(rateTo_);
            const QDate now = QDate::currentDate();
            rateTo_->setMaximumDate(now);
            rateFrom_->setMaximumDate(now);
            rateTo_->setDate(now);
            rateFrom_->setDate(from.isValid() ? from : now);
        }
        reload();
    }

    CurrencyModel& model_;
    QComboBox* sourcePopup_ = nullptr;
    QDateEdit* day_ = nullptr;
    QPushButton* today_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* input_ = nullptr;
    QComboBox *fromPopup_ = nullptr, *toPopup_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* status_ = nullptr;
    QDateEdit *rateFrom_ = nullptr, *rateTo_ = nullptr;
    QPushButton *month_ = nullptr, *year_ = nullptr;
    RateChartView* chart_ = nullptr;
};

} // namespace

void registerCurrencyModes(ModeBuilderTable& table) {
    ModeBuilder currency;
    currency.build = [](CalculatorWindowController& window, CalculatorWindowParts&, QWidget* body) {
        body->layout()->addWidget(new CurrencyBody(*currencyModel(window)));
    };
    table.add(CalcMode::currency, currency);
}

} // namespace tovrika
