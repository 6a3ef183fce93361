// The dates mode: the difference between two moments, or a moment plus or minus an amount of
// one calendar unit, each beside a calendar that picks the day.
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DateCalculator.h"
#include "calculator/window/ModeBuilderTable.h"
#include "ui/ScaledHostView.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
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
    return QCoreApplication::translate("DateCalculator", text);
}

QTimeZone userZone() {
    return QTimeZone::systemTimeZone();
}

// Segments of equal width, one selected; `changed` runs when the user picks another.
QWidget* segmented(const QString& name, const QStringList& labels, QButtonGroup*& group) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    group = new QButtonGroup(row);
    group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i]);
        b->setObjectName(name + QString::number(i));
        b->setCheckable(true);
        b->setChecked(i == 0);
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b, i);
        box->addWidget(b, 1);
    }
    return row;
}

QDateTimeEdit* datePicker(const QString& name, const QDateTime& value) {
    auto* e = new QDateTimeEdit(value);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    e->setCalendarPopup(false);
    return e;
}

QCalendarWidget* calendar(const QString& name, const QDate& date) {
    auto* c = new QCalendarWidget;
    c->setObjectName(name);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setSelectedDate(date);
    return c;
}

QLabel* resultLabel(const QString& name, double points, QFont::Weight weight) {
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFont(calcFont(points, weight));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QWidget* labeledRow(const QString& title, QWidget* view) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    auto* caption = new QLabel(title);
    caption->setFont(calcFont(13));
    caption->setForegroundRole(QPalette::PlaceholderText);
    caption->setMinimumWidth(64);
    caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    box->addWidget(caption, 0, Qt::AlignVCenter);
    box->addWidget(view, 1, Qt::AlignVCenter);
    return row;
}

// Left column beside a calendar column of half the width.
QWidget* twoColumns(QWidget* left, QWidget* right) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(24);
    box->addWidget(left, 1, Qt::AlignTop);
    box->addWidget(right, 1);
    return row;
}

void buildDiffView(QWidget* container) {
    const QDateTime now = QDateTime::currentDateTime();
    QPointer<QDateTimeEdit> from = datePicker(QStringLiteral("diffFrom"), now);
    QPointer<QDateTimeEdit> to = datePicker(QStringLiteral("diffTo"), now.addSecs(86400));
    QPointer<QLabel> result = resultLabel(QStringLiteral("diffResult"), 13, QFont::Normal);
    QPointer<QCalendarWidget> cal = calendar(QStringLiteral("diffCalendar"), from->date());
    QButtonGroup* target = nullptr;
    QWidget* targetRow = segmented(QStringLiteral("diffCalendarTarget"), {tr("From"), tr("To")}, target);
    QPointer<QButtonGroup> targetGroup = target;

    auto recompute = [from, to, result] {
        if (!from || !to || !result) return;
        result->setText(DateCalculator::differenceText(
            DateCalculator::difference(from->dateTime(), to->dateTime(), userZone())));
    };
    QObject::connect(from, &QDateTimeEdit::dateTimeChanged, result, recompute);
    QObject::connect(to, &QDateTimeEdit::dateTimeChanged, result, recompute);
    // A picked day goes to the chosen moment, keeping its hour and minute.
    QObject::connect(cal, &QCalendarWidget::clicked, result, [from, to, cal, targetGroup, recompute] {
        QDateTimeEdit* edit = targetGroup && targetGroup->checkedId() == 1 ? to : from;
        const QTime t = edit->time();
        const QDateTime picked =
            DateCalculator::wallClock(cal->selectedDate(), QTime(t.hour(), t.minute()), userZone());
        if (picked.isValid()) {
            const QSignalBlocker blocker(edit);
            edit->setDateTime(picked.toLocalTime());
        }
        recompute();
    });

    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(12);
    leftBox->addWidget(labeledRow(tr("From"), from));
    leftBox->addWidget(labeledRow(tr("To"), to));
    leftBox->addWidget(result);
    leftBox->addStretch(1);

    auto* right = new QWidget;
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->setSpacing(10);
    rightBox->addWidget(targetRow, 0, Qt::AlignHCenter);
    rightBox->addWidget(new ScaledHostView(cal), 1);

    container->layout()->addWidget(twoColumns(left, right));
    recompute();
}

void buildAddView(QWidget* container) {
    QPointer<QDateTimeEdit> start = datePicker(QStringLiteral("addStart"), QDateTime::currentDateTime());
    QPointer<QComboBox> op = new QComboBox;
    op->setObjectName(QStringLiteral("addOpPopup"));
    op->addItems({QStringLiteral("+"), QStringLiteral("\u2212")});
    op->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPointer<QLineEdit> value = new QLineEdit(QStringLiteral("1"));
    value->setObjectName(QStringLiteral("addValueField"));
    value->setFont(calcFont(14));
    value->setFixedWidth(70);
    QPointer<QComboBox> unit = new QComboBox;
    unit->setObjectName(QStringLiteral("addUnitPopup"));
    int dayIndex = 0;
    const auto& units = DateCalculator::dateUnits();
    for (int i = 0; i < units.size(); ++i) {
        unit->addItem(units[i].title);
        if (units[i].unit == DateUnit::day) dayIndex = i;
    }
    unit->setCurrentIndex(dayIndex);
    QPointer<QLabel> result = resultLabel(QStringLiteral("addResult"), 15, QFont::Medium);
    QPointer<QCalendarWidget> cal = calendar(QStringLiteral("addCalendar"), start->date());

    auto recompute = [start, op, value, unit, result, cal] {
        if (!start || !op || !value || !unit || !result || !cal) return;
        const QDateTime s = start->dateTime();
        if (cal->selectedDate() != s.date()) {
            const QSignalBlocker blocker(cal);
            cal->setSelectedDate(s.date());
        }
        const int u = std::max(0, unit->currentIndex());
        result->setText(DateCalculator::addText(s, value->text(), op->currentIndex() == 1,
                                                DateCalculator::dateUnits().at(u).unit, userZone(),
                                                QLocale()));
    };
    QObject::connect(start, &QDateTimeEdit::dateTimeChanged, result, recompute);
    QObject::connect(op, &QComboBox::currentIndexChanged, result, recompute);
    QObject::connect(unit, &QComboBox::currentIndexChanged, result, recompute);
    QObject::connect(value, &QLineEdit::textChanged, result, recompute);
    // A picked day keeps the start's hour, minute and second.
    QObject::connect(cal, &QCalendarWidget::clicked, result, [start, cal, recompute] {
        const QDateTime picked = DateCalculator::wallClock(cal->selectedDate(), start->time(), userZone());
        if (picked.isValid()) {
            const QSignalBlocker blocker(start);
            start->setDateTime(picked.toLocalTime());
        }
        recompute();
    });

    auto* amountRow = new QWidget;
    auto* amountBox = new QHBoxLayout(amountRow);
    amountBox->setContentsMargins(0, 0, 0, 0);
    amountBox->setSpacing(8);
    amountBox->addWidget(op, 0, Qt::AlignVCenter);
    amountBox->addWidget(value, 0, Qt::AlignVCenter);
    amountBox->addWidget(unit, 0, Qt::AlignVCenter);
    amountBox->addStretch(1);

    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(12);
    leftBox->addWidget(labeledRow(tr("Date"), start));
    leftBox->addWidget(amountRow);
    leftBox->addWidget(result);
    leftBox->addStretch(1);

    container->layout()->addWidget(twoColumns(left, new ScaledHostView(cal)));
    recompute();
}

void buildDatesBody(QWidget* body) {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(14);
    QButtonGroup* group = nullptr;
    QWidget* sub = segmented(QStringLiteral("dateSubSeg"), {tr("Difference"), tr("Add / subtract")}, group);
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("dateContainer"));
    auto* containerBox = new QVBoxLayout(container);
    containerBox->setContentsMargins(0, 0, 0, 0);
    box->addWidget(sub);
    box->addWidget(container, 1);

    // Each switch builds the sub-mode afresh.
    auto buildSub = [container](int index) {
        QLayout* layout = container->layout();
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (index == 0)
            buildDiffView(container);
        else
            buildAddView(container);
    };
    QObject::connect(group, &QButtonGroup::idClicked, container, buildSub);
    buildSub(0);
    body->layout()->addWidget(page);
}

} // namespace

void registerDateModes(ModeBuilderTable& table) {
    ModeBuilder dates;
    dates.build = [](CalculatorWindowController&, CalculatorWindowParts&, QWidget* body) {
        buildDatesBody(body);
    };
    table.add(CalcMode::dates, dates);
}

} // namespace tovrika
