#pragma once
// Evaluates one expression in the complex plane (the imaginary unit i or j) over a copy of the
// interpreter's real variables, which it only reads.
#include "calculator/engine/Complex.h"
#include "calculator/engine/EvalResult.h"
#include "calculator/engine/ParseCursor.h"

#include <QMap>

namespace tovrika {

class ComplexEvaluator : private ParseCursor {
public:
    static constexpr int kMaxNesting = 600;

    explicit ComplexEvaluator(QMap<QString, double> vars);

    EvalResult<Complex> evaluate(const QString& text);

    // The named functions abs, arg, re, im, conj, sqrt, exp, log, ln, sin, cos; nothing for others.
    static std::optional<Complex> apply(QStringView name, Complex z);

private:
    bool expr(Complex& out);
    bool term(Complex& out);
    bool unary(Complex& out);
    bool primary(Complex& out);

    QMap<QString, double> vars;
};

} // namespace tovrika
