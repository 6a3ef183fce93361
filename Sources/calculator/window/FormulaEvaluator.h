#pragma once
// What the formula field needs of the window's script interpreter: run one line, then tell
// whether it produced a number.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class FormulaEvaluator {
public:
    virtual ~FormulaEvaluator() = default;
    // The text to show for the line; a text beginning with "⚠" is a warning.
    virtual QString run(const QString& line) = 0;
    // The number the last line produced, if it produced one.
    virtual std::optional<double> lastValue() const = 0;

    // Makes each window's interpreter; the engine installs it.
    static std::function<std::unique_ptr<FormulaEvaluator>()>& factory();
    static std::unique_ptr<FormulaEvaluator> make();
};

} // namespace tovrika
