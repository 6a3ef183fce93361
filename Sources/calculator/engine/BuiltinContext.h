#pragma once
// What a numeric built-in needs from the interpreter that dispatches to it.
//
// Contract between the dispatch (ScriptEvaluator::numericCall) and the four family files
// NumericMethodsBuiltins.cpp, StatisticsBuiltins.cpp, VectorMatrixBuiltins.cpp and
// ElementaryBuiltins.cpp (listed in numerics.cmake), each a table of BuiltinTable.h:
//  - numericCall() hands a call only when its lower-cased name is one of the 90 names of
//    ScriptEvaluator::numericNameList(); every name has one table entry, whose handler answers
//    a BuiltinAnswer (BuiltinTable.h): a shown text, a value or a matrix, or a failure. Synonyms have entries
//    of their own and arrive under the name the user typed.
//  - args are the argument texts split at top-level commas and trimmed; never empty ("f()" gives
//    one empty argument).
//  - A handler records a result only through answer() (or vars() with the same effect)
//    and leaves every interpreter variable as it found it apart from "ans": temporary variables
//    go through ScopedVariables, which puts them back on every way out.
//  - Nothing throws out of a handler. Work is bounded: a handler caps loops and allocations whose
//    size the user sets (counts of terms, steps, matrix cells) and answers capText() beyond the
//    cap, naming the limit, so every line ends quickly.
//  - simpson(), derivative() and bisect() are implemented here with the interpreter; the family
//    files own everything else of their computations.
#include "calculator/engine/BuiltinAnswer.h"
#include "calculator/engine/BuiltinHost.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/MatrixMath.h"
#include "calculator/engine/NumberText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tovrika {

using RealFunction = std::function<double(double)>;

class BuiltinContext {
public:
    explicit BuiltinContext(BuiltinHost& evaluator) : ev_(evaluator) {}

    // A scalar argument: user functions and variables inlined, compiled as an expression in x and
    // read at the user's x (0 when there is none). Nothing unless the value is finite.
    std::optional<double> scalar(const QString& text) const;
    // An expression-in-x argument, compiled once; nothing when it does not compile.
    std::optional<CompiledFunction> compileArg(const QString& text) const;
    // Every argument as a scalar; nothing as soon as one fails (an empty argument fails).
    std::optional<QList<double>> numbers(const QStringList& args) const;

    // "[a, b; c, d]": cells are console expressions; nothing for "[]", empty cells, ragged rows
    // or text without the brackets.
    std::optional<Matrix> parseMatrixLiteral(const QString& text);
    // "[1, 2; 3, 4]"; "[]" for a matrix with one empty row.
    static QString matrixLiteralText(const Matrix& m);
    // The failure past a size cap: "⚠ name: " and the limit, e.g. "⚠ eig: matrix at most 30 × 30".
    static BuiltinAnswer capText(const QString& name, const QString& limit);

    // Records value as "ans"; the answer is the text, ending in the value.
    BuiltinAnswer answer(const QString& text, double value);
    // Likewise for an answer that is "label" and a matrix, e.g. "x = [1, 2]".
    BuiltinAnswer answer(const QString& label, Matrix m, double value);
    static QString fmt(double v) { return formatNumber(v); }

    // A console expression with the current variables; nothing when it fails to evaluate.
    std::optional<double> evaluate(const QString& text);
    QString expandForPlot(const QString& text) const { return ev_.expandForPlot(text, 0); }

    ScriptVars& vars() { return ev_.variables(); }
    const ScriptFunctions& functions() const { return ev_.userFunctions(); }

    // Sets interpreter variables for the length of a computation and puts back what they were
    // (or removes them) when it goes out of scope.
    class ScopedVariables {
    public:
        explicit ScopedVariables(BuiltinContext& ctx) : vars_(ctx.vars()) {}
        ~ScopedVariables();
        void set(const QString& name, double value);
        ScopedVariables(const ScopedVariables&) = delete;
        ScopedVariables& operator=(const ScopedVariables&) = delete;

    private:
        ScriptVars& vars_;
        QList<QPair<QString, std::optional<double>>> saved_;
    };

    // Simpson's rule with n intervals (n + 1 when n is odd); 0 when a == b; oriented when b < a.
    static double simpson(const RealFunction& f, double a, double b, int n);
    // Central difference improved by one Richardson step.
    static double derivative(const RealFunction& f, double x);
    // A root between a and b: bisection on a sign change, else a 100-step scan for one.
    static std::optional<double> bisect(const RealFunction& f, double a, double b);

private:
    BuiltinHost& ev_;
};

} // namespace tovrika
