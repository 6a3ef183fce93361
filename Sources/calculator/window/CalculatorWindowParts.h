#pragma once
// What one calculator window is made of besides its widgets: the keypad state, the programmer
// keypad, the script interpreter, the history and the graph formula. Made before the window's
// controller, which wires them to its views; the mode builders are handed them beside the window,
// and tests that keep them reach them without going through the controller.
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/HistoryPanel.h"
#include "calculator/window/KeypadCalculator.h"
#include "calculator/window/ProgrammerKeypad.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tovrika {

class CalculatorWindowParts {
public:
    // The history asks through `windows`' dialogs, looked up when needed since tests answer the
    // panels after the window is made.
    explicit CalculatorWindowParts(CalculatorWindowHost& windows)
        : history{keypad, windows.platformServices().defaults, windows.platformServices().scheduler,
                  [&windows]() -> CalculatorDialogs& { return windows.dialogs(); },
                  [this]() -> QWidget* { return window.data(); }} {}
    CalculatorWindowParts(const CalculatorWindowParts&) = delete;
    CalculatorWindowParts& operator=(const CalculatorWindowParts&) = delete;

    KeypadCalculator keypad;
    ProgrammerKeypad prog;
    // Shared by the formula field and the console.
    ScriptEvaluator evaluator;
    CalculationHistoryPanel history;
    // The formula plotted or tried last, shown again when the graph mode is built; memory only.
    QString graphLastExpr = QStringLiteral("sin(x)");
    // The window the parts stand in, set by its controller; the history's panels open over it.
    QPointer<QWidget> window;
};

} // namespace tovrika
