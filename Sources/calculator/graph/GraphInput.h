#pragma once
// What the graph window and the graph mode read from their fields: the bounds (a comma counts
// as a decimal point; unreadable text gives the default) and the function, compiled once.
#include "calculator/engine/FunctionCompiler.h"

#include <QString>
#include <optional>

namespace tovrika {

struct GraphInput {
    // The whole text as one number (sign, digits, point, exponent, hexadecimal, inf, nan), or nothing.
    static std::optional<double> parseNumber(const QString& text);
    static double readBound(const QString& text, double defaultValue);
    // A range the plot can draw: finite bounds, xmin below xmax, and a finite width.
    static bool isValidRange(double xmin, double xmax);

    enum class Outcome { plotted, invalidRange, cannotParse };
    struct Result {
        Outcome outcome = Outcome::plotted;
        double xmin = -10;
        double xmax = 10;
        std::optional<CompiledFunction> function;
    };
    static Result read(const QString& expression, const QString& minText, const QString& maxText);
    // The status line's text for an outcome (empty for a plot).
    static QString statusText(Outcome outcome);
};

} // namespace tovrika
