// Compiled functions are called at every sample point of a plot, an integral or a root search;
// interpreter lines run on every console edit and every re-evaluation of a document; the LaTeX
// writer runs for every formula block. Each is measured next to muParser doing the same job.
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/expression/LatexWriter.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>

using namespace tovrika;

namespace {

// About ten nodes each: one with a transcendental call, one of plain arithmetic.
const char* const kTrig = "x^2+3*x-sin(x)/2";
const char* const kPoly = "(x+1)*(x-2)/(x*x+3)";
// One console line and one formula, written so both parsers read them.
const char* const kLine = "2*sin(pi/4)+3^2-1/3*(4+5)";
const char* const kFormula = "(a+b)/(c-d)+sqrt(x^2+1)*sin(x)^2-3*x";

void compiled(benchmark::State& state, const char* expr) {
    const auto f = FunctionCompiler::compileText(QString::fromLatin1(expr));
    double x = 0.25;
    double sum = 0;
    for (auto _ : state) {
        sum += (*f)(x);
        x += 1e-7;
    }
    benchmark::DoNotOptimize(sum);
}

void compiledMuParser(benchmark::State& state, const char* expr) {
    double x = 0.25;
    mu::Parser p;
    p.DefineVar("x", &x);
    p.SetExpr(expr);
    double sum = p.Eval();
    for (auto _ : state) {
        sum += p.Eval();
        x += 1e-7;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Compiled_Trig_Tovrika(benchmark::State& s) {
    compiled(s, kTrig);
}
void BM_Compiled_Trig_MuParser(benchmark::State& s) {
    compiledMuParser(s, kTrig);
}
void BM_Compiled_Poly_Tovrika(benchmark::State& s) {
    compiled(s, kPoly);
}
void BM_Compiled_Poly_MuParser(benchmark::State& s) {
    compiledMuParser(s, kPoly);
}

void BM_InterpreterLine_Tovrika(benchmark::State& state) {
    ScriptEvaluator ev;
    const QString line = QString::fromLatin1(kLine);
    for (auto _ : state) {
        QString out = ev.run(line);
        benchmark::DoNotOptimize(out);
    }
}

void BM_InterpreterLine_MuParser(benchmark::State& state) {
    // Parse and evaluate a fresh line each time, as the interpreter does.
    mu::Parser p;
    p.DefineConst("pi", M_PI);
    for (auto _ : state) {
        p.SetExpr(kLine);
        double v = p.Eval();
        benchmark::DoNotOptimize(v);
    }
}

void BM_LatexWriter_Tovrika(benchmark::State& state) {
    const QString formula = QString::fromLatin1(kFormula);
    for (auto _ : state) {
        const auto tree = LatexWriter::parse(formula);
        QString tex = LatexWriter::tex(*tree).s;
        benchmark::DoNotOptimize(tex);
    }
}

void BM_LatexWriter_MuParserParseOnly(benchmark::State& state) {
    // muParser has no LaTeX output: the nearest job is turning the same text into its bytecode.
    double a = 1, b = 2, c = 3, d = 4, x = 0.5;
    mu::Parser p;
    p.DefineVar("a", &a);
    p.DefineVar("b", &b);
    p.DefineVar("c", &c);
    p.DefineVar("d", &d);
    p.DefineVar("x", &x);
    for (auto _ : state) {
        p.SetExpr(kFormula);
        double v = p.Eval();
        benchmark::DoNotOptimize(v);
    }
}

} // namespace

BENCHMARK(BM_Compiled_Trig_Tovrika);
BENCHMARK(BM_Compiled_Trig_MuParser);
BENCHMARK(BM_Compiled_Poly_Tovrika);
BENCHMARK(BM_Compiled_Poly_MuParser);
BENCHMARK(BM_InterpreterLine_Tovrika);
BENCHMARK(BM_InterpreterLine_MuParser);
BENCHMARK(BM_LatexWriter_Tovrika);
BENCHMARK(BM_LatexWriter_MuParserParseOnly);

BENCHMARK_MAIN();
