// The XML/JSON viewer's work on large inputs: each stays linear in the text, whatever its shape.
#include "calculator/tools/DocumentFormatter.h"

#include <benchmark/benchmark.h>

using namespace tovrika;

namespace {

// About 2 MB on one line, nested 511 levels: its pretty form would pass the output limit.
QByteArray deepJson() {
    return QByteArray(511, '[') + QByteArray("1,").repeated(1'000'000) + "1" + QByteArray(511, ']');
}

void BM_MinifyTwoMegabyteLine(benchmark::State& state) {
    const QString text = QString::fromLatin1(deepJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentFormatter::transform(text, false).text.size());
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MinifyTwoMegabyteLine)->Unit(benchmark::kMillisecond);

void BM_FormatRefusedForItsLength(benchmark::State& state) {
    const QString text = QString::fromLatin1(deepJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentFormatter::transform(text, true).tooLong);
}
BENCHMARK(BM_FormatRefusedForItsLength)->Unit(benchmark::kMillisecond);

// A line of 500 KB that is neither JSON nor XML.
void BM_RecogniseInvalidLine(benchmark::State& state) {
    const QString text = QStringLiteral("abcdefghij").repeated(50'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentFormatter::transform(text, true).kind);
}
BENCHMARK(BM_RecogniseInvalidLine)->Unit(benchmark::kMillisecond);

// One element with n attributes: read in time linear in n.
void BM_XmlAttributes(benchmark::State& state) {
    QString text = QStringLiteral("<r><e");
    for (int k = 0; k < state.range(0); ++k)
        text += QStringLiteral(" a%1=\"v\"").arg(k);
    text += QStringLiteral("/></r>");
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentFormatter::checkXML(text));
}
BENCHMARK(BM_XmlAttributes)->Arg(300)->Arg(4096)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ShownTwoMegabyteLine(benchmark::State& state) {
    const QString text = QString::fromLatin1(deepJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentFormatter::shown(text).text.size());
}
BENCHMARK(BM_ShownTwoMegabyteLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
