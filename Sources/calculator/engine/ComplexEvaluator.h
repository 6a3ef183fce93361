#pragma once
// Evaluates one expression in the complex plane (the imaginary unit i or j) over a copy of the
// interpreter's real variables, which it only reads.
#include "calculator/engine/Complex.h"
#include "calculator/engine/EvalResult.h"
#include "calculator/expression/FunctionTable.h"

#include <QMap>
#include <optional>

namespace tovrika {

class ComplexEvaluator {
public:
    explicit ComplexEvaluator(QMap<QString, double> vars);

    // `read`, when given, receives the tree that was evaluated (null when the text does not parse);
    // `offset` shifts every range, for text that starts there in a longer line.
    EvalResult<Complex> evaluate(const QString& text, ExprPtr* read = nullptr, qsizetype offset = 0);

    // The named functions abs, arg, re, im, conj, sqrt, exp, log, ln, sin, cos (the complex column
    // of FunctionTable.h); nothing for others.
    static std::optional<Complex> apply(QStringView name, Complex z);
    static std::optional<Complex> apply(ComplexFunction f, Complex z);

private:
    // The value of a tree of the complex dialect; false with failure_ set.
    bool walk(const ExprNode& node, Complex& out);
    // The imaginary unit, a named constant or a variable.
    bool name(const ExprNode& node, Complex& out);

    QMap<QString, double> vars;
    std::optional<EvalFailure> failure_;
};

} // namespace tovrika
