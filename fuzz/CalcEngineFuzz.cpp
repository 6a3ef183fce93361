// Feeds random text to the calculator engine: every line goes through one interpreter (so lines
// build on each other's variables and functions), the LaTeX writer, the function compiler and the
// complex evaluator. Any crash, sanitizer report, hang or runaway allocation is a finding.
#include "calculator/engine/ComplexEvaluator.h"
#include "calculator/engine/EigenSolver.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/MatrixMath.h"
#include "calculator/engine/ProgExpression.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/expression/LatexWriter.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

using namespace tovrika;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ScriptEvaluator ev;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const ScriptResult result = ev.interpret(line);
        const QString shown = resultText(result);
        (void)shown;
        if (result.plot) {
            if (const auto f = FunctionCompiler::compileText(result.plot->expression)) {
                volatile double sink = (*f)(0.5) + (*f)(-2);
                (void)sink;
            }
            if (result.plot->function) {
                volatile double sink = (*result.plot->function)(0.5);
                (void)sink;
            }
        }
        if (const auto tree = LatexWriter::parse(line)) {
            const auto tex = LatexWriter::tex(*tree);
            (void)tex;
        }
        if (const auto f = FunctionCompiler::compileText(line)) {
            volatile double sink = (*f)(1.25);
            (void)sink;
        }
        const auto z = ComplexEvaluator(ev.vars).evaluate(line);
        if (z.ok()) {
            const QString zt = z.value().fmt();
            (void)zt;
        }
        (void)ev.value(line, 1.5, -2);
        (void)ev.expandForPlot(line, 0);
        // The programmer keypad's expressions and the matrix mode's operations read typed text too.
        (void)ProgExpression::eval(line, 16);
        if (const auto m = MatrixMath::parse(line); m.ok() && m->size() <= 12 && m->front().size() <= 12) {
            (void)MatrixMath::format(*m);
            (void)MatrixMath::determinant(*m);
            (void)MatrixMath::rank(*m);
            (void)EigenSolver::qrEigenvalues(*m, 100, 1e-9);
        }
    }
    return 0;
}
