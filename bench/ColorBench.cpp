// The colour mode's hot paths: the picker bitmaps made at a new size or hue (a drag along the
// hue ring remakes the triangle and the square each step), and the nearest book entry that every
// colour change looks up, also while the screen sampler follows the mouse.
#include "calculator/color/ColorCatalog.h"
#include "calculator/color/ColorPickers.h"

#include <benchmark/benchmark.h>

using namespace tovrika;

// The wheel at 190 points on a double-density screen.
static void BM_HueRing(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorWheelView::makeRing(380, ColorWheelView::ringWidthRatio));
}
BENCHMARK(BM_HueRing)->Unit(benchmark::kMillisecond);

// The square at 150 points on a double-density screen.
static void BM_SaturationSquare(benchmark::State& state) {
    double hue = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorSquareView::makeSquare(300, 300, hue));
        hue += 0.01;
    }
}
BENCHMARK(BM_SaturationSquare)->Unit(benchmark::kMillisecond);

static void BM_NearestInTheCssBook(benchmark::State& state) {
    const auto& book = ColorCatalog::cssBook();
    double r = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ColorCatalog::nearest(Color::rgb(r, 0.52, 0.9), book));
        r = r >= 1 ? 0 : r + 0.003;
    }
    state.SetItemsProcessed(state.iterations() * book.size());
}
BENCHMARK(BM_NearestInTheCssBook);
BENCHMARK_MAIN();
