// The keypad modes (simple, engineering, accounting): their body, the keypad's display and
// formula field, and the keyboard.
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/FormulaInput.h"
#include "calculator/window/KeypadKeys.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/VatRate.h"
#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "ui/CodeInput.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tovrika {

namespace {

// The body's texts were the window's, and are translated as such.
QString trWindow(const char* text) {
    return QCoreApplication::translate("tovrika::CalculatorWindowController", text);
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

} // namespace

void CalculatorWindowController::detachKeypadViews() {
    // The display and the indicator line belong to the window; the rest goes with the body.
    displayField_->setParent(nullptr);
    memoryLabel_->setParent(nullptr);
    formulaField_.clear();
    vatField_.clear();
    degButton_.clear();
    keyGrid_.clear();
}

// The keypad modes' body: the display stack and the key grid on the left, the history column on
// the right. The display and the indicator line are the window's and outlive the body.
class KeypadBody {
public:
    static void build(CalculatorWindowController& w, CalculatorWindowParts& parts) {
        styleDisplay(w);
        auto* content = new QWidget;
        auto* split = new QHBoxLayout(content);
        split->setContentsMargins(0, 0, 0, 0);
        split->setSpacing(0);
        auto* left = new QWidget;
        auto* leftBox = new QVBoxLayout(left);
        leftBox->setContentsMargins(0, 6, 0, 12);
        leftBox->setSpacing(8);
        leftBox->addLayout(displayStack(w));
        leftBox->addWidget(keyGrid(w, parts.keypad.layout), 1);
        split->addWidget(left, 1);
        split->addWidget(parts.history.buildPanel());
        w.body_->layout()->addWidget(content);
        w.refreshDisplay();
        parts.history.refresh();
    }

private:
    static void styleDisplay(CalculatorWindowController& w) {
        w.displayField_->setFont(calcFont(32));
        w.displayField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.displayField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        w.displayField_->setObjectName(QStringLiteral("displayField"));
        w.memoryLabel_->setFont(calcFont(11, QFont::DemiBold));
        w.memoryLabel_->setForegroundRole(QPalette::PlaceholderText);
        w.memoryLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        w.memoryLabel_->setObjectName(QStringLiteral("memoryLabel"));
    }

    // The VAT row (accounting only), the formula field, the indicator line and the display.
    static QVBoxLayout* displayStack(CalculatorWindowController& w) {
        const bool accounting = w.mode() == CalcMode::accounting;
        auto* top = new QVBoxLayout;
        top->setSpacing(4);
        top->setContentsMargins(16, 0, 12, 0);
        if (accounting) top->addLayout(vatRow(w));
        auto* formula = new QLineEdit;
        formula->setObjectName(QStringLiteral("formulaField"));
        formula->setFont(calcFont(13, QFont::Normal, true));
        formula->setPlaceholderText(accounting                          ? trWindow("e.g. 1000*1.2 + 15.50")
                                    : w.mode() == CalcMode::engineering ? trWindow("e.g. 2+3*sin(pi/4)")
                                                                        : trWindow("e.g. 2+3*4"));
        formula->setFocusPolicy(Qt::ClickFocus);
        CodeInput::mark(formula);
        QObject::connect(formula, &QLineEdit::returnPressed, &w, [&w] { w.formulaEntered(); });
        w.formulaField_ = formula;
        top->addWidget(formula);
        top->addWidget(w.memoryLabel_);
        top->addWidget(w.displayField_);
        return top;
    }

    static QHBoxLayout* vatRow(CalculatorWindowController& w) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* label = new QLabel(trWindow("VAT rate, %"));
        label->setFont(calcFont(11));
        label->setForegroundRole(QPalette::PlaceholderText);
        auto* field = new QLineEdit(VatRate::trimmedRate(w.vatRate()));
        field->setObjectName(QStringLiteral("vatField"));
        field->setFont(calcFont(12));
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(54);
        field->setFixedHeight(22);
        field->setFocusPolicy(Qt::ClickFocus);
        QObject::connect(field, &QLineEdit::editingFinished, &w, [&w] { w.vatRateChanged(); });
        row->addWidget(label);
        row->addWidget(field);
        row->addStretch(1);
        w.vatField_ = field;
        return row;
    }

    static QWidget* keyGrid(CalculatorWindowController& w, KeypadLayout layout) {
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("keyGrid"));
        auto* gridBox = new QVBoxLayout(grid);
        gridBox->setContentsMargins(12, 0, 12, 0);
        gridBox->setSpacing(6);
        for (const QStringList& keys : KeypadKeys::rows(layout)) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            for (const QString& key : keys) {
                CalcSkinnedButton* b = makeKeyButton(key, &w);
                if (key == "Deg") w.degButton_ = b;
                row->addWidget(b, 1);
            }
            gridBox->addLayout(row, 1);
        }
        w.keyGrid_ = grid;
        return grid;
    }
};

void registerKeypadModes(ModeBuilderTable& table) {
    ModeBuilder keypad;
    keypad.build = [](CalculatorWindowController& window, CalculatorWindowParts& parts, QWidget*) {
        parts.keypad.layout = layoutFor(window.mode());
        KeypadBody::build(window, parts);
    };
    keypad.leave = [](CalculatorWindowController& window, CalculatorWindowParts&) {
        window.detachKeypadViews();
    };
    keypad.handleKey = [](CalculatorWindowController& window, CalculatorWindowParts&, QKeyEvent* event) {
        return window.handleKey(event);
    };
    keypad.claimsKey = [](const QKeyEvent* event) { return keypadKeyFor(event).has_value(); };
    for (CalcMode mode : {CalcMode::simple, CalcMode::engineering, CalcMode::accounting})
        table.add(mode, keypad);
}

// ---------------------------------------------------------------- keypad

double CalculatorWindowController::vatRate() const {
    return VatRate::current(defaults_);
}

void CalculatorWindowController::input(const QString& key) {
    parts_->keypad.input(key);
}

void CalculatorWindowController::press(QAbstractButton* sender) {
    input(sender->objectName().isEmpty() ? sender->text() : sender->objectName());
}

void CalculatorWindowController::refreshDisplay() {
    if (!isKeypadMode(mode_)) return;
    mirrorToFormulaField();
    displayField_->setText(KeypadCalculator::groupedForDisplay(parts_->keypad.display()));
    memoryLabel_->setText(parts_->keypad.indicatorLine());
}

void CalculatorWindowController::mirrorToFormulaField() {
    if (!formulaField_) return;
    const QString text = parts_->keypad.mirrorText();
    if (!FormulaInput::mayMirrorOver(formulaField_->text(), lastMirroredFormula)) return;
    formulaField_->setText(text);
    lastMirroredFormula = text;
    if (formulaField_->hasFocus()) formulaField_->setCursorPosition(int(text.size()));
}

void CalculatorWindowController::formulaEntered() {
    if (!formulaField_) return;
    const QString normalized = FormulaInput::normalizedExpression(formulaField_->text());
    if (normalized.isEmpty()) return;
    const ScriptResult answer = parts_->evaluator.interpret(normalized);
    if (auto x = answer.ansValue()) {
        parts_->keypad.setValue(*x);
        parts_->history.add({normalized, parts_->keypad.display()});
        memoryLabel_->setText(QString());
    } else if (answer.failed()) {
        memoryLabel_->setText(resultText(answer));
    }
    formulaField_->clear();
}

void CalculatorWindowController::startNewFormulaOnTyping(const QKeyEvent* event) {
    if (!formulaField_ || event->text().isEmpty()) return;
    const bool showsResult = parts_->keypad.justEvaluated() && !parts_->keypad.pendingOp();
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
    vatField_->setText(VatRate::commit(defaults_, vatField_->text()));
}

} // namespace tovrika
