// The units mode: category, number, From and To units, the result and its size in SI units,
// recomputed on every edit.
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/ConverterLayout.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/UnitConverter.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tovrika {

void layoutConverter(QWidget* body, const QList<QWidget*>& views, bool stretchLast) {
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(10);
    QWidget* last = nullptr;
    for (QWidget* v : views) {
        if (!v) continue;
        box->addWidget(v);
        last = v;
    }
    if (stretchLast && last)
        box->setStretchFactor(last, 1);
    else
        box->addStretch(1);
    body->layout()->addWidget(column);
}

namespace {

struct UnitControls {
    QPointer<QComboBox> category, from, to;
    QPointer<QLineEdit> input;
    QPointer<QLabel> result, si;
};

void reloadUnitUnits(const UnitControls& c) {
    const auto& categories = UnitConverter::unitCategories();
    const int index = c.category->currentIndex();
    if (index < 0 || index >= categories.size()) return;
    const UnitCategory& category = categories[index];
    QStringList titles;
    for (const Unit& u : category.units)
        titles << UnitConverter::unitTitle(u.symbol, category.title);
    // Refilled quietly: a half-filled pair would convert between two categories.
    const QSignalBlocker fromBlocker(c.from);
    const QSignalBlocker toBlocker(c.to);
    c.from->clear();
    c.from->addItems(titles);
    c.to->clear();
    c.to->addItems(titles);
    if (titles.size() >= 2) c.to->setCurrentIndex(1);
}

void unitConvert(const UnitControls& c) {
    const int category = c.category->currentIndex();
    const int from = c.from->currentIndex();
    const int to = c.to->currentIndex();
    if (category < 0 || from < 0 || to < 0) return;
    const UnitConversion r = UnitConverter::convert(category, from, to, c.input->text());
    c.result->setText(r.result);
    c.si->setText(r.si);
}

void buildUnitsBody(QWidget* body) {
    UnitControls c;
    c.category = new QComboBox;
    c.category->setObjectName(QStringLiteral("unitCatPopup"));
    for (const UnitCategory& category : UnitConverter::unitCategories())
        c.category->addItem(category.title);
    c.from = new QComboBox;
    c.from->setObjectName(QStringLiteral("unitFromPopup"));
    c.to = new QComboBox;
    c.to->setObjectName(QStringLiteral("unitToPopup"));
    c.input = new QLineEdit(QStringLiteral("1"));
    c.input->setObjectName(QStringLiteral("unitInput"));
    c.input->setFont(calcFont(22));
    c.result = new QLabel;
    c.result->setObjectName(QStringLiteral("unitResult"));
    c.result->setFont(calcFont(24, QFont::Medium));
    c.result->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.si = new QLabel;
    c.si->setObjectName(QStringLiteral("unitSILabel"));
    c.si->setFont(calcFont(13));
    c.si->setForegroundRole(QPalette::PlaceholderText);
    c.si->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.si->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QObject::connect(c.category, &QComboBox::currentIndexChanged, c.category, [c] {
        reloadUnitUnits(c);
        unitConvert(c);
    });
    QObject::connect(c.from, &QComboBox::currentIndexChanged, c.from, [c] { unitConvert(c); });
    QObject::connect(c.to, &QComboBox::currentIndexChanged, c.to, [c] { unitConvert(c); });
    QObject::connect(c.input, &QLineEdit::textChanged, c.input, [c] { unitConvert(c); });

    reloadUnitUnits(c);
    layoutConverter(body, {c.category, c.input, c.from, c.to, c.result, c.si}, false);
    unitConvert(c);
}

} // namespace

void registerUnitModes(ModeBuilderTable& table) {
    ModeBuilder units;
    units.build = [](CalculatorWindowController&, CalculatorWindowParts&, QWidget* body) {
        buildUnitsBody(body);
    };
    table.add(CalcMode::units, units);
}

} // namespace tovrika
