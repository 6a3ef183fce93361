// The console's special plots, from the command line to the finished image.
#include "calculator/console/ConsolePlots.h"
#include "calculator/engine/ScriptEvaluator.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace tovrika;

namespace {

const consoleplots::PlotColors kColors{Qt::white, Qt::gray, Qt::darkGray, Qt::green};

void runLine(benchmark::State& state, const char* line) {
    ScriptEvaluator ev;
    for (auto _ : state) {
        auto plot = consoleplots::specialPlot(QString::fromUtf8(line), ev, kColors);
        benchmark::DoNotOptimize(plot);
    }
}

void BM_Surface(benchmark::State& state) {
    runLine(state, "plot3d(sin(x)*cos(y), -3, 3, -3, 3)");
}
BENCHMARK(BM_Surface)->Unit(benchmark::kMillisecond);

void BM_SurfaceSamplingOnly(benchmark::State& state) {
    ScriptEvaluator ev;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            consoleplots::sampleSurface(ev, QStringLiteral("sin(x)*cos(y)"), -3, 3, -3, 3));
}
BENCHMARK(BM_SurfaceSamplingOnly)->Unit(benchmark::kMillisecond);

void BM_Binomial200(benchmark::State& state) {
    runLine(state, "plotbinom(200, 0.5)");
}
BENCHMARK(BM_Binomial200)->Unit(benchmark::kMillisecond);

void BM_Normal(benchmark::State& state) {
    runLine(state, "plotnorm(0, 1)");
}
BENCHMARK(BM_Normal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
