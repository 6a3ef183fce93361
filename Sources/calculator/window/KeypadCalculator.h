#pragma once
// The keypad calculator behind the simple, engineering and accounting keypads: number entry, one
// pending two-operand operation at a time (no precedence), one-operand functions, memory, angle
// unit, the accounting keys and the grand total. Widget-free; the window redraws from its state.
#include "calculator/window/KeypadKeys.h"

#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

struct HistoryEntry {
    QString expr;
    QString result;
    bool operator==(const HistoryEntry&) const = default;
};

class KeypadCalculator {
public:
    // Hooks the window sets: a finished calculation, a redraw, the formula mirror, the graph key,
    // the angle-unit key, the tax rate in percent.
    std::function<void(const HistoryEntry&)> onHistoryEntry;
    std::function<void()> onRefresh;
    std::function<void()> onMirror;
    std::function<void()> onGraphKey;
    std::function<void(bool degrees)> onDegreesToggled;
    std::function<double()> vatRate;

    KeypadLayout layout = KeypadLayout::simple;

    void input(const QString& key);
    // Shows a computed value: "Error" when not finite, two decimals in accounting, else trimmed.
    void setValue(double x);
    // Replaces the display with a stored text (history recall); nothing pending.
    void recallResult(const QString& text);
    // Puts a history step back: first operand and operation pending, second operand shown.
    // False when the expression is no such step.
    bool recallStep(const QString& expr);

    const QString& display() const { return display_; }
    std::optional<double> accumulator() const { return accumulator_; }
    std::optional<QString> pendingOp() const { return pendingOp_; }
    double memory() const { return memory_; }
    bool justEvaluated() const { return justEvaluated_; }
    bool degrees() const { return degrees_; }
    double grandTotal() const { return grandTotal_; }

    // The number the display stands for. A value the engine computed keeps its full precision
    // (the text shows at most ten digits); "Error" is NaN; other unreadable text is 0.
    double displayValue() const;
    QString indicatorLine() const;
    // The calculation in progress as an expression, for the formula field.
    QString mirrorText() const;

    // "%.10g" without trailing fraction zeros.
    static QString trimmed(double x);
    static QString groupedForDisplay(const QString& text);
    static QString groupDigits(const QString& s);
    // Rounds to cents, halves away from zero, on the number's shortest decimal form, so 1.005
    // gives 1.01 although the double lies just below it.
    static double roundedToCents(double x);
    // Reads a plain decimal number (sign, digits, fraction, exponent); nullopt otherwise.
    static std::optional<double> parseNumber(const QString& text);

    static constexpr const char* errorText = "Error";

private:
    void refresh();
    void mirror();
    void appendDigit(QChar d);
    void appendDot();
    void backspace();
    void negate();
    void applyBinary(const QString& op);
    void equals();
    void showNumber(double x);
    bool showsError() const { return display_ == QLatin1String(errorText); }
    double rate() const { return vatRate ? vatRate() : 20.0; }

    QString display_ = QStringLiteral("0");
    std::optional<double> exact_; // full-precision value of an engine-produced display
    std::optional<double> accumulator_;
    std::optional<QString> pendingOp_;
    double memory_ = 0;
    bool justEvaluated_ = false;
    bool degrees_ = true;
    double grandTotal_ = 0;
};

} // namespace tovrika
