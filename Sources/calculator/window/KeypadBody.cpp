// The keypad modes (simple, engineering, accounting): their body, the keypad's display and
// formula field, and the keyboard.
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/FormulaInput.h"
#include "calculator/window/KeypadKeys.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/VatRate.h"
#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovrika {

namespace {

platform::Defaults& defaults() {
    return platform::service<platform::Defaults>();
}

bool isKeypadMode(CalcMode m) {
    return m == CalcMode::simple || m == CalcMode::engineering || m == CalcMode::accounting;
}

KeypadLayout layoutFor(CalcMode m) {
    if (m == CalcMode::engineering) return KeypadLayout::engineering;
    if (m == CalcMode::accounting) return KeypadLayout::accounting;
    return KeypadLayout::simple;
}

// The keypad key of a key-down; without a key code the Qt key stands for the US character.
std::optional<QString> keypadKeyFor(const QKeyEvent* e) {
    const std::optional<int> code = virtualKeyCodeOf(e);
    QString chars;
    if (e->key() >= 0x20 && e->key() <= 0x7e)
        chars = QChar(e->key()).toLower();
    else
        chars = e->text();
    return FormulaInput::keypadKey(code, e->modifiers().testFlag(Qt::ShiftModifier), chars);
}

CalcSkinnedButton* makeKeyButton(const QString& key, CalculatorWindowController* owner) {
    auto* b = new CalcSkinnedButton;
    const QString label = KeypadKeys::keyLabel(key);
    b->setText(label);
    b->setObjectName(key);
    if (auto tip = KeypadKeys::keyTip(key)) b->setToolTip(*tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->applySkin = [](CalcLayer& layer) {
        layer.background = CalcSkin::keyBackground().current();
        layer.border = CalcSkin::keyBorder().current();
        layer.cornerRadius = 8;
        layer.borderWidth = 1;
    };
    b->refreshSkin();
    b->accentTitle = KeypadKeys::isAccentLabel(label);
    b->titlePointSize = 17;
    b->setMinimumSize(22, 18);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(b, &QAbstractButton::clicked, owner, [owner, b] { owner->press(b); });
    return b;
}

QToolButton* historyToolButton(const QString& title, const QString& iconName, const QString& text) {
    auto* b = new QToolButton;
    const QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        b->setText(title);
    else
        b->setIcon(icon);
    b->setToolTip(text);
    b->setAccessibleDescription(text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setFixedHeight(22);
    return b;
}

} // namespace

void registerKeypadModes(ModeBuilderTable& table) {
    ModeBuilder keypad;
    keypad.build = [](CalculatorWindowController& window, QWidget*) {
        window.keypad.layout = layoutFor(window.mode);
        window.buildCalcBody();
    };
    keypad.leave = [](CalculatorWindowController& window) { window.detachKeypadViews(); };
    keypad.handleKey = [](CalculatorWindowController& window, QKeyEvent* event) {
        return window.handleKey(event);
    };
    keypad.claimsKey = [](const QKeyEvent* event) { return keypadKeyFor(event).has_value(); };
    for (CalcMode mode : {CalcMode::simple, CalcMode::engineering, CalcMode::accounting})
        table.add(mode, keypad);
}

void CalculatorWindowController::detachKeypadViews() {
    // The display and the indicator line belong to the window; the rest goes with the body.
    displayField_->setParent(nullptr);
    memoryLabel_->setParent(nullptr);
    formulaField_.clear();
    vatField_.clear();
    degButton_.clear();
    keyGrid_.clear();
    historyPanelStack_.clear();
}

void CalculatorWindowController::buildCalcBody() {
    const bool accounting = mode == CalcMode::accounting;

    displayField_->setFont(calcFont(32));
    displayField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    displayField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    displayField_->setObjectName(QStringLiteral("displayField"));
    memoryLabel_->setFont(calcFont(11, QFont::DemiBold));
    memoryLabel_->setForegroundRole(QPalette::PlaceholderText);
    memoryLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    memoryLabel_->setObjectName(QStringLiteral("memoryLabel"));

    auto* content = new QWidget;
    auto* split = new QHBoxLayout(content);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    // Left column: top stack and key grid.
    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 6, 0, 12);
    leftBox->setSpacing(8);

    auto* top = new QVBoxLayout;
    top->setSpacing(4);
    top->setContentsMargins(16, 0, 12, 0);
    if (accounting) {
        auto* vatRow = new QHBoxLayout;
        vatRow->setSpacing(6);
        auto* vatLabel = new QLabel(tr("VAT rate, %"));
        vatLabel->setFont(calcFont(11));
        vatLabel->setForegroundRole(QPalette::PlaceholderText);
        auto* field = new QLineEdit(VatRate::trimmedRate(vatRate()));
        field->setObjectName(QStringLiteral("vatField"));
        field->setFont(calcFont(12));
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(54);
        field->setFixedHeight(22);
        field->setFocusPolicy(Qt::ClickFocus);
        connect(field, &QLineEdit::editingFinished, this, [this] { vatRateChanged(); });
        vatRow->addWidget(vatLabel);
        vatRow->addWidget(field);
        vatRow->addStretch(1);
        vatField_ = field;
        top->addLayout(vatRow);
    }
    auto* formula = new QLineEdit;
    formula->setObjectName(QStringLiteral("formulaField"));
    formula->setFont(calcFont(13, QFont::Normal, true));
    formula->setPlaceholderText(accounting                      ? tr("e.g. 1000*1.2 + 15.50")
                                : mode == CalcMode::engineering ? tr("e.g. 2+3*sin(pi/4)")
                                                                : tr("e.g. 2+3*4"));
    formula->setFocusPolicy(Qt::ClickFocus);
    connect(formula, &QLineEdit::returnPressed, this, [this] { formulaEntered(); });
    formulaField_ = formula;
    top->addWidget(formula);
    top->addWidget(memoryLabel_);
    top->addWidget(displayField_);
    leftBox->addLayout(top);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("keyGrid"));
    auto* gridBox = new QVBoxLayout(grid);
    gridBox->setContentsMargins(12, 0, 12, 0);
    gridBox->setSpacing(6);
    for (const QStringList& keys : KeypadKeys::rows(keypad.layout)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const QString& key : keys) {
            CalcSkinnedButton* b = makeKeyButton(key, this);
            if (key == "Deg") degButton_ = b;
            row->addWidget(b, 1);
        }
        gridBox->addLayout(row, 1);
    }
    keyGrid_ = grid;
    leftBox->addWidget(grid, 1);
    split->addWidget(left, 1);

    // History panel.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("historyPanel"));
    panel->setFixedWidth(116);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(0, 4, 0, 8);
    panelRow->setSpacing(0);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    separator->setFixedWidth(1);
    panelRow->addWidget(separator);
    auto* panelBox = new QVBoxLayout;
    panelBox->setContentsMargins(8, 0, 8, 0);
    panelBox->setSpacing(6);
    auto* title = new QLabel(tr("History"));
    title->setFont(calcFont(11, QFont::Bold));
    title->setForegroundRole(QPalette::PlaceholderText);
    title->setContentsMargins(4, 0, 0, 0);
    panelBox->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* load = historyToolButton(QStringLiteral("⤒"), QStringLiteral("document-open"), tr("Load history…"));
    auto* save = historyToolButton(QStringLiteral("⤓"), QStringLiteral("document-save"), tr("Save history…"));
    auto* clear = historyToolButton(QStringLiteral("✕"), QStringLiteral("edit-delete"), tr("Clear history"));
    load->setObjectName(QStringLiteral("historyLoad"));
    save->setObjectName(QStringLiteral("historySave"));
    clear->setObjectName(QStringLiteral("historyClear"));
    connect(load, &QToolButton::clicked, this, [this] { importHistory(); });
    connect(save, &QToolButton::clicked, this, [this] { exportHistory(); });
    connect(clear, &QToolButton::clicked, this, [this] { clearHistory(); });
    for (auto* b : {load, save, clear})
        buttons->addWidget(b, 1);
    panelBox->addLayout(buttons);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* listBox = new QVBoxLayout(list);
    listBox->setContentsMargins(0, 2, 0, 0);
    listBox->setSpacing(6);
    listBox->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    panelBox->addWidget(scroll, 1);
    historyPanelStack_ = listBox;
    panelRow->addLayout(panelBox);
    split->addWidget(panel);

    body_->layout()->addWidget(content);
    refreshDisplay();
    refreshHistoryPanel();
}

// ---------------------------------------------------------------- keypad

double CalculatorWindowController::vatRate() const {
    return VatRate::current(defaults());
}

void CalculatorWindowController::input(const QString& key) {
    keypad.input(key);
}

void CalculatorWindowController::press(QAbstractButton* sender) {
    input(sender->objectName().isEmpty() ? sender->text() : sender->objectName());
}

void CalculatorWindowController::refreshDisplay() {
    if (!isKeypadMode(mode)) return;
    mirrorToFormulaField();
    displayField_->setText(KeypadCalculator::groupedForDisplay(keypad.display()));
    memoryLabel_->setText(keypad.indicatorLine());
}

void CalculatorWindowController::mirrorToFormulaField() {
    if (!formulaField_) return;
    const QString text = keypad.mirrorText();
    if (!FormulaInput::mayMirrorOver(formulaField_->text(), lastMirroredFormula)) return;
    formulaField_->setText(text);
    lastMirroredFormula = text;
    if (formulaField_->hasFocus()) formulaField_->setCursorPosition(int(text.size()));
}

void CalculatorWindowController::formulaEntered() {
    if (!formulaField_) return;
    const QString normalized = FormulaInput::normalizedExpression(formulaField_->text());
    if (normalized.isEmpty()) return;
    const QString result = consoleEvaluator.run(normalized);
    if (auto x = consoleEvaluator.lastValue) {
        keypad.setValue(*x);
        addHistoryEntry({normalized, keypad.display()});
        memoryLabel_->setText(QString());
    } else if (result.startsWith(QChar(0x26A0))) {
        memoryLabel_->setText(result);
    }
    formulaField_->clear();
}

void CalculatorWindowController::startNewFormulaOnTyping(const QKeyEvent* event) {
    if (!formulaField_ || event->text().isEmpty()) return;
    const bool showsResult = keypad.justEvaluated() && !keypad.pendingOp();
    if (FormulaInput::startsNewExpression(formulaField_->text(), lastMirroredFormula, showsResult,
                                          event->text().front()))
        formulaField_->clear();
}

bool CalculatorWindowController::handleKey(QKeyEvent* event) {
    const auto key = keypadKeyFor(event);
    if (!key) return false;
    input(*key);
    return true;
}

void CalculatorWindowController::vatRateChanged() {
    if (!vatField_) return;
    vatField_->setText(VatRate::commit(defaults(), vatField_->text()));
}

} // namespace tovrika
