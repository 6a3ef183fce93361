// Recomputing a console document of 200 formula blocks: every block evaluated, typeset and
// written back in place, on the offscreen platform.
#include "calculator/console/ConsoleWorkspace.h"
#include "platform/sim/SimDefaults.h"

#include <QApplication>
#include <QTextCursor>
#include <benchmark/benchmark.h>

using namespace tovrika;

namespace {

void fill(ConsoleWorkspace& ws, int blocks) {
    ws.restoreOnce();
    for (int i = 0; i < blocks; ++i) {
        const QString line = i == 0 ? QStringLiteral("v0 = 1")
                                    : QStringLiteral("v%1 = sqrt(v%2^2 + %1)/2 + sin(%1)").arg(i).arg(i - 1);
        ws.caret = consolerich::textLength(ws.document);
        const int at = ws.safeInsertLocation();
        QTextCursor cursor(&ws.document);
        cursor.setPosition(at);
        const auto block = formulablock::makeBlock(line, ++ConsoleWorkspace::blockCounter(), Qt::AlignHCenter,
                                                   ws.session.consoleEvaluator, ws.look);
        formulablock::writeBlock(cursor, block, true);
    }
}

void BM_RecomputeDocument(benchmark::State& state) {
    platform::sim::SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator);
    fill(ws, int(state.range(0)));
    for (auto _ : state)
        ws.recomputeDocument();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecomputeDocument)->Arg(200)->Unit(benchmark::kMillisecond);

// The same with every image drawn anew (the first recompute after a skin change).
void BM_RecomputeDocumentDrawingAll(benchmark::State& state) {
    platform::sim::SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator);
    fill(ws, int(state.range(0)));
    for (auto _ : state) {
        formulablock::forgetDrawnImages();
        ws.recomputeDocument();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecomputeDocumentDrawingAll)->Arg(200)->Unit(benchmark::kMillisecond);

// The capture and encoding of the same document that every save does.
void BM_SaveConsoleState(benchmark::State& state) {
    platform::sim::SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator);
    fill(ws, int(state.range(0)));
    for (auto _ : state)
        ws.saveConsoleState();
}
BENCHMARK(BM_SaveConsoleState)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
