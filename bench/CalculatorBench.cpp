// The keypad's hot paths: a key press through the engine, the display's digit grouping, the
// keyboard translation and reading a history file.
#include "calculator/window/CalculationHistory.h"
#include "calculator/window/FormulaInput.h"
#include "calculator/window/KeypadCalculator.h"

#include <benchmark/benchmark.h>

using namespace tovrika;

static void BM_KeypadCalculation(benchmark::State& state) {
    const QStringList keys = QString("1 2 3 4 . 5 × 6 7 8 9 + π = M+ C").split(' ');
    KeypadCalculator calc;
    calc.layout = KeypadLayout::engineering;
    int entries = 0;
    calc.onHistoryEntry = [&](const HistoryEntry&) { ++entries; };
    for (auto _ : state)
        for (const QString& k : keys)
            calc.input(k);
    benchmark::DoNotOptimize(entries);
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_KeypadCalculation);

static void BM_GroupedForDisplay(benchmark::State& state) {
    const QString text = QStringLiteral("-1234567890123.456789");
    for (auto _ : state)
        benchmark::DoNotOptimize(KeypadCalculator::groupedForDisplay(text));
}
BENCHMARK(BM_GroupedForDisplay);

static void BM_KeyTranslation(benchmark::State& state) {
    int handled = 0;
    for (auto _ : state)
        for (int code : {18, 19, 24, 27, 36, 47, 51, 83, 92})
            handled += FormulaInput::keypadKey(code, false, QString()).has_value();
    benchmark::DoNotOptimize(handled);
}
BENCHMARK(BM_KeyTranslation);

static void BM_ParseMarkdownHistory(benchmark::State& state) {
    QList<HistoryEntry> entries;
    for (int i = 0; i < 100; ++i)
        entries.append({QString("%1 × 5").arg(i), QString::number(i * 5)});
    const QString md = CalculationHistory::markdownText(entries, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CalculationHistory::parse(md));
}
BENCHMARK(BM_ParseMarkdownHistory);

BENCHMARK_MAIN();
