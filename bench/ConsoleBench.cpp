// Recomputing a console document of 200 formula blocks: every block evaluated, typeset and
// written back in place; and a skin change of 200 and 1,000 blocks shown in a view, on the
// offscreen platform.
#include "calculator/console/ConsoleWorkspace.h"
#include "platform/sim/SimDefaults.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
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

// A console view of the workspace's document, scrolled to its end as after an entry.
struct ShownConsole {
    explicit ShownConsole(ConsoleWorkspace& ws) {
        view.setDocument(&ws.document);
        view.resize(760, 560);
        view.show();
        QCoreApplication::processEvents();
    }
    // Paints what the view shows, as the next frame would.
    void paint() {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        view.viewport()->render(&frame);
    }
    QTextEdit view;
    QImage frame{760, 560, QImage::Format_ARGB32_Premultiplied};
};

// A skin change of the other appearance as it was handled before: every block evaluated and
// drawn again (no image kept from before), then the view painted.
void BM_SkinChangeRedrawingAll(benchmark::State& state) {
    platform::sim::SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator);
    fill(ws, int(state.range(0)));
    ShownConsole shown(ws);
    shown.paint();
    for (auto _ : state) {
        formulablock::forgetDrawnImages();
        ws.look.light = !ws.look.light;
        ws.recomputeDocument();
        shown.paint();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SkinChangeRedrawingAll)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same change as it is handled now: the document takes the new look, and only the images
// the view paints are drawn (no image kept from before either).
void BM_SkinChangeDrawingShown(benchmark::State& state) {
    platform::sim::SimDefaults defaults;
    ScriptEvaluator evaluator;
    ConsoleWorkspace ws(defaults, evaluator);
    fill(ws, int(state.range(0)));
    ShownConsole shown(ws);
    shown.paint();
    for (auto _ : state) {
        formulablock::forgetDrawnImages();
        ws.look.light = !ws.look.light;
        if (!ws.restyle()) state.SkipWithError("the document could not be restyled");
        shown.paint();
    }
    state.counters["drawn"] = ws.document.drawnCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SkinChangeDrawingShown)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
