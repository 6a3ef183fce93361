#pragma once
// What the interpreter made of one line, as values: the tree it read, the number or complex number
// it computed, the failure with its place in the line, the plot it asks for. Views decide from
// these; the text the console prints for a line is made from it by resultText() alone.
#include "calculator/engine/Complex.h"
#include "calculator/engine/EvalResult.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/MatrixMath.h"
#include "calculator/expression/Expression.h"

#include <QString>
#include <optional>

namespace tovrika {

struct ScriptResult {
    enum class Kind {
        Nothing,  // an empty line, or a plot (see `plot`)
        Number,   // a real value, of an expression or of "name = expression"
        Complex,  // a complex value, likewise
        Function, // "f(x) = body", or "name = body" in x: `name` and the body as typed in `text`
        Text,     // an answer that is text: a listing, a built-in's answer, LaTeX, a notice
        Failure,  // `failure` when the expression failed, else the message in `text`
    };
    Kind kind = Kind::Nothing;

    // The line's formula as the interpreter read it, with ranges in the line: the evaluated tree
    // of an expression, "name = tree" of an assignment or a definition, the call of a built-in, the
    // argument of "latex", "y = expression" of a plot. Null when there is none.
    ExprPtr tree;
    QString name; // the assigned variable or the defined function
    double number = 0;
    tovrika::Complex complex;
    QString text;
    // The number a built-in answered with (it became "ans"), and as its answer ends in it
    // ("det = 5"), for shownValue().
    std::optional<double> answered;
    std::optional<QString> answeredValue;
    // The matrix a built-in's answer ends in ("A^T = [1, 3; 2, 4]").
    std::optional<Matrix> matrix;
    std::optional<EvalFailure> failure; // its range counts code units of the line
    // Where the line failed, when it is known.
    std::optional<SourceRange> errorRange;

    // A plot: the expression with the user's names inlined, and its compiled function (none when
    // it does not compile).
    struct Plot {
        QString expression;
        std::optional<CompiledFunction> function;
    };
    std::optional<Plot> plot;

    bool failed() const { return kind == Kind::Failure; }
    // The number the line made "ans": an expression's, an assignment's or a built-in's.
    std::optional<double> ansValue() const {
        if (kind == Kind::Number) return number;
        if (kind == Kind::Complex && complex.im == 0) return complex.re;
        return answered;
    }
};

// The text the console shows for the result (empty for nothing to show).
QString resultText(const ScriptResult& result);
// The number the text ends with, as printed, when it ends with one (not an infinity, not a
// complex number): a view typesets it after the formula.
std::optional<QString> shownValue(const ScriptResult& result);
// The text of a failed expression.
QString failureText(const EvalFailure& failure);

} // namespace tovrika
