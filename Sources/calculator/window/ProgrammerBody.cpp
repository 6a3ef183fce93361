// The programmer mode: formula field, the window's display, the base selector, the value in
// four bases and the thirty-key grid over ProgrammerKeypad.
#include "calculator/engine/ProgExpression.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/FormulaInput.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/ProgrammerKeypad.h"
#include "platform/KeyCodes.h"
#include "ui/CodeInput.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ProgrammerBody", text);
}

// The controls of the last built body; the state is the window's (survives mode switches).
class ProgrammerView : public QWidget {
public:
    ProgrammerView(CalculatorWindowController& window, ProgrammerKeypad& keypad)
        : window(window), keypad_(keypad) {}

    CalculatorWindowController& window;
    QPointer<QLineEdit> formulaField;
    QButtonGroup* baseSeg = nullptr;
    QPointer<QLabel> hexLabel, decLabel, octLabel, binLabel;
    QMap<QString, QPointer<CalcSkinnedButton>> buttons;
    QString lastMirrored;

    ProgrammerKeypad& prog() { return keypad_; }

    void input(const QString& key) {
        if (!prog().input(key)) {
            window.dialogs().beep();
            return;
        }
        refresh();
    }

    void baseChanged(int segment) {
        prog().setBase(ProgrammerKeypad::baseForSegment(segment));
        updateButtonStates();
        refresh();
    }

    void formulaEntered() {
        if (!formulaField) return;
        const QString t = FormulaInput::normalizedExpression(formulaField->text());
        if (t.isEmpty()) return;
        const auto r = ProgExpression::eval(t, prog().base);
        if (!r) {
            window.dialogs().beep();
            return;
        }
        prog().takeFormulaResult(*r);
        refresh();
    }

    void updateButtonStates() {
        for (auto it = buttons.begin(); it != buttons.end(); ++it) {
            const QString& key = it.key();
            if (key.size() != 1 || !QStringLiteral("0123456789ABCDEF").contains(key) || !it.value()) continue;
            const bool enabled = ProgrammerKeypad::digitEnabled(key, prog().base);
            it.value()->setEnabled(enabled);
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(it.value()->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(it.value());
                it.value()->setGraphicsEffect(effect);
            }
            effect->setOpacity(enabled ? 1.0 : 0.3);
        }
    }

    void mirror() {
        if (!formulaField) return;
        const QString t = prog().mirrorText();
        if (!FormulaInput::mayMirrorOver(formulaField->text(), lastMirrored)) return;
        formulaField->setText(t);
        lastMirrored = t;
        if (formulaField->hasFocus()) formulaField->setCursorPosition(int(t.size()));
    }

    void refresh() {
        mirror();
        const std::int64_t v = prog().value;
        if (QLabel* display = window.displayField()) display->setText(ProgrammerKeypad::text(v, prog().base));
        const std::pair<QLabel*, int> rows[] = {{hexLabel, 16}, {decLabel, 10}, {octLabel, 8}, {binLabel, 2}};
        for (auto [label, base] : rows)
            if (label) label->setText(ProgrammerKeypad::text(v, base));
    }

private:
    ProgrammerKeypad& keypad_; // the window's: survives mode switches
};

ProgrammerView* viewOf(CalculatorWindowController& window) {
    return window.body() ? window.body()->findChild<ProgrammerView*>(QStringLiteral("programmerBody"))
                         : nullptr;
}

QFont monoFont(double points) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(points);
    return f;
}

CalcSkinnedButton* makeProgKey(const QString& key, ProgrammerView* view) {
    auto* b = new CalcSkinnedButton;
    b->setText(key);
    b->setObjectName(key);
    b->setFocusPolicy(Qt::NoFocus);
    b->applySkin = [](CalcLayer& layer) {
        layer.background = CalcSkin::keyBackground().current();
        layer.border = CalcSkin::keyBorder().current();
        layer.cornerRadius = 8;
        layer.borderWidth = 1;
    };
    b->refreshSkin();
    b->titlePointSize = key.size() > 2 ? 13 : 17;
    b->setMinimumSize(22, 18);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(b, &QAbstractButton::clicked, view, [view, key] { view->input(key); });
    return b;
}

QWidget* representationRow(const QString& title, QPointer<QLabel>& value) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(title);
    QFont bold = name->font();
    bold.setPointSizeF(10);
    bold.setBold(true);
    name->setFont(bold);
    name->setForegroundRole(QPalette::PlaceholderText);
    name->setFixedWidth(30);
    value = new QLabel(QStringLiteral("0"));
    value->setObjectName(QStringLiteral("prog") + title.at(0) + title.mid(1).toLower() +
                         QStringLiteral("Label"));
    value->setFont(monoFont(12));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(name);
    box->addWidget(value, 1);
    row->setFixedHeight(22);
    return row;
}

void buildProgrammerBody(CalculatorWindowController& window, ProgrammerKeypad& prog, QWidget* body) {
    auto* view = new ProgrammerView(window, prog);
    view->setObjectName(QStringLiteral("programmerBody"));
    auto* box = new QVBoxLayout(view);
    box->setContentsMargins(12, 8, 12, 12);
    box->setSpacing(0);

    view->formulaField = new QLineEdit;
    view->formulaField->setObjectName(QStringLiteral("progFormulaField"));
    view->formulaField->setFont(monoFont(13));
    CodeInput::mark(view->formulaField);
    view->formulaField->setPlaceholderText(tr("e.g. FF & 0F \u00B7 1<<8 \u00B7 0xFF+10"));
    QObject::connect(view->formulaField, &QLineEdit::returnPressed, view, [view] { view->formulaEntered(); });
    box->addWidget(view->formulaField);
    box->addSpacing(6);

    QLabel* display = window.displayField();
    display->setFont(monoFont(30));
    display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    display->setObjectName(QStringLiteral("displayField"));
    box->addWidget(display);
    box->addSpacing(8);

    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("progBaseSeg"));
    auto* segBox = new QHBoxLayout(segments);
    segBox->setContentsMargins(0, 0, 0, 0);
    segBox->setSpacing(0);
    view->baseSeg = new QButtonGroup(view);
    view->baseSeg->setExclusive(true);
    const QStringList titles = {tr("HEX"), tr("DEC"), tr("OCT"), tr("BIN")};
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i]);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view->baseSeg->addButton(b, i);
        segBox->addWidget(b, 1);
    }
    view->baseSeg->button(ProgrammerKeypad::segmentForBase(prog.base))->setChecked(true);
    QObject::connect(view->baseSeg, &QButtonGroup::idClicked, view,
                     [view](int id) { view->baseChanged(id); });
    box->addWidget(segments);
    box->addSpacing(8);

    auto* rows = new QWidget;
    auto* rowsBox = new QVBoxLayout(rows);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(3);
    rowsBox->addWidget(representationRow(titles[0], view->hexLabel));
    rowsBox->addWidget(representationRow(titles[1], view->decLabel));
    rowsBox->addWidget(representationRow(titles[2], view->octLabel));
    rowsBox->addWidget(representationRow(titles[3], view->binLabel));
    rows->setFixedHeight(97);
    box->addWidget(rows);
    box->addSpacing(10);

    auto* grid = new QWidget;
    auto* gridBox = new QVBoxLayout(grid);
    gridBox->setContentsMargins(0, 0, 0, 0);
    gridBox->setSpacing(6);
    view->buttons.clear();
    for (const QStringList& keys : ProgrammerKeypad::keyRows()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const QString& key : keys) {
            CalcSkinnedButton* b = makeProgKey(key, view);
            view->buttons.insert(key, b);
            row->addWidget(b, 1);
        }
        gridBox->addLayout(row, 1);
    }
    box->addWidget(grid, 1);

    body->layout()->addWidget(view);
    view->updateButtonStates();
    view->refresh();
}

// The keypad key of a key-down; without a key code the Qt key stands for the US character of
// digits and symbols.
std::optional<QString> progKeyFor(const QKeyEvent* e) {
    const std::optional<int> code = virtualKeyCodeOf(e);
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    std::optional<QChar> us;
    if (code)
        us = FormulaInput::usCharacter(*code, shift);
    else if (e->key() >= 0x20 && e->key() <= 0x7e && !QChar(e->key()).isLetter())
        us = QChar(e->key());
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    return ProgrammerKeypad::keyFor(code, us, e->text(), command);
}

} // namespace

void registerProgrammerModes(ModeBuilderTable& table) {
    ModeBuilder programmer;
    programmer.build = [](CalculatorWindowController& window, CalculatorWindowParts& parts, QWidget* body) {
        buildProgrammerBody(window, parts.prog, body);
    };
    // The display belongs to the window and outlives the body.
    programmer.leave = [](CalculatorWindowController& window, CalculatorWindowParts&) {
        if (QLabel* display = window.displayField()) display->setParent(nullptr);
    };
    programmer.handleKey = [](CalculatorWindowController& window, CalculatorWindowParts&, QKeyEvent* event) {
        const auto key = progKeyFor(event);
        if (!key) return false;
        if (ProgrammerView* view = viewOf(window)) view->input(*key);
        return true;
    };
    programmer.claimsKey = [](const QKeyEvent* event) { return progKeyFor(event).has_value(); };
    table.add(CalcMode::programmer, programmer);
}

} // namespace tovrika
