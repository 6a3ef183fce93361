#pragma once
// The calculator's script interpreter: one line at a time in, a result value out (ScriptResult.h),
// whose text resultText() makes. It keeps the user's variables (starting from the named constants)
// and functions of x between lines; what a line produced is in its result alone. One instance per
// calculator window; it keeps no state outside itself.
#include "calculator/engine/BuiltinHost.h"
#include "calculator/engine/EvalResult.h"
#include "calculator/engine/ScriptResult.h"
#include "calculator/expression/Expression.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

// The 16 named constants a new interpreter and "clear" start from.
const ScriptVars& consoleEvaluatorBaseVars();

class ScriptEvaluator : public BuiltinHost {
public:
    // How many characters inlining user functions for a plot may add before it stops inlining.
    static constexpr qsizetype kMaxExpansion = 20000;

    ScriptEvaluator();

    // Interprets one line. Never throws.
    ScriptResult interpret(const QString& line);
    // The line's result as text; the empty text means nothing to show.
    QString run(const QString& line) { return resultText(interpret(line)); }

    void restoreVars(const ScriptVars& values);
    void restoreFuncs(const ScriptFunctions& bodies);

    // The text with user functions and variables inlined, for the function compiler.
    QString expandForPlot(const QString& text, int depth = 0) const override;

    // One expression with the current variables.
    EvalResult<double> evaluate(const QString& text) override;
    // The expression with "x" and "y" bound to the numbers; nothing on failure or a value that
    // is not finite. "x" and "y" are put back as they were.
    std::optional<double> value(const QString& expression, double x, double y);

    static std::optional<QString> latexArg(const QString& line);
    struct Call {
        QString name;
        QStringList args;
    };
    static std::optional<Call> callArgs(const QString& line);

    static const ScriptVars& baseVars() { return consoleEvaluatorBaseVars(); }
    // The 90 names of the numeric built-ins, in their stored order, and as a set.
    static const QStringList& numericNameList();
    static const QSet<QString>& numericNames();

    // Trims spaces, tabs and other horizontal white space (not line breaks) from both ends.
    static QString trimHorizontal(const QString& text);
    // Begins with a letter and holds only letters, digits and, when allowed, "_".
    static bool isName(const QString& text, bool underscore = true);

    ScriptVars vars;
    ScriptFunctions functions;
    ScriptVars& variables() override { return vars; }
    const ScriptFunctions& userFunctions() const override { return functions; }

private:
    friend class BuiltinContext;

    ScriptResult numericCall(const QString& name, const QStringList& args);
    // The steps of interpret(): the fixed commands, "f(x) = body", "name = body", and a bare
    // expression. `at`, `nameAt`, `bodyAt`: where the text starts in the line, for ranges.
    ScriptResult interpretTrimmed(const QString& t, qsizetype lead);
    std::optional<ScriptResult> command(const QString& t);
    ScriptResult assign(const QString& name, const QString& body, qsizetype nameAt, qsizetype bodyAt);
    ScriptResult expression(const QString& t, qsizetype at);
    ScriptResult definition(const QString& line, const QString& name, const QString& body);
    // The value becomes "ans" (and `name` unless empty).
    void keep(const QString& name, double value);
    // The failure as a result; its range counts code units of the line already.
    ScriptResult failed(const EvalFailure& failure, ExprPtr tree = {});
    QString listing() const;
    void storeFunction(const QString& name, const QString& body);
    bool looksComplex(const QString& text) const;
    struct Expansion;
    QString expand(const QString& text, int depth, Expansion& state) const;

    // The value of the tree read from `text` (null: `text` did not parse, stopping at `errorAt`);
    // failure ranges are shifted by `offset` as the tree's are.
    EvalResult<double> evaluateTree(const QString& text, const ExprPtr& tree, SourceRange errorAt,
                                    qsizetype offset);
    // The value of a tree of the script dialect; false with failure_ set.
    bool walk(const ExprNode& node, double& out);
    bool variable(const ExprNode& node, double& out);
    // The failure a reader computing as it reads would meet first in text that does not parse.
    EvalFailure firstFailure(const QString& text, SourceRange at, qsizetype offset);

    std::optional<EvalFailure> failure_;
};

} // namespace tovrika
