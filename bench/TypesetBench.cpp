// Formula layout and drawing, and a plot redraw, on the offscreen platform.
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/graph/GraphPlotView.h"
#include "calculator/typeset/MathRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tovrika;

namespace {

// A fraction with a root and a sum: about 30 nodes.
const char* kFormula = "(sqrt(x^2+y^2)+sum(k^2/(k+1), 1, n))/(2*pi*r-integrate(sin(t)^2, 0, pi))";

void BM_FormulaLayout(benchmark::State& state) {
    const auto node = LatexWriter::parse(kFormula);
    const MathRenderer::Style style{14, Qt::black};
    for (auto _ : state) {
        auto laid = MathRenderer::layout(*node, style);
        benchmark::DoNotOptimize(laid.box.width);
    }
}
BENCHMARK(BM_FormulaLayout)->Unit(benchmark::kMicrosecond);

void BM_FormulaDraw(benchmark::State& state) {
    const auto node = LatexWriter::parse(kFormula);
    const auto laid = MathRenderer::layout(*node, MathRenderer::Style{14, Qt::black});
    QImage image(int(laid.box.width) + 40, int(laid.box.height()) + 40, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        MathRenderer::draw(laid.box, p, QPointF(20, 20 + laid.box.ascent));
    }
}
BENCHMARK(BM_FormulaDraw)->Unit(benchmark::kMicrosecond);

void BM_PlotRedraw1000(benchmark::State& state) {
    const auto fn = *FunctionCompiler::compileText("sin(x)*x^2/(1+x^2)");
    const PlotGeometry::Function f = fn;
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        GraphPlotView::paint(p, QSizeF(1000, 600), f, -10, 10, std::nullopt, true, nullptr);
    }
}
BENCHMARK(BM_PlotRedraw1000)->Unit(benchmark::kMicrosecond);

// The geometry alone: 1001 evaluations, the range, the grid and the curve's pieces.
void BM_PlotGeometry1000(benchmark::State& state) {
    const PlotGeometry::Function f = *FunctionCompiler::compileText("sin(x)*x^2/(1+x^2)");
    for (auto _ : state) {
        auto plan = PlotGeometry::plan(f, -10, 10, QSizeF(1000, 600));
        benchmark::DoNotOptimize(plan.curve.size());
    }
}
BENCHMARK(BM_PlotGeometry1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
