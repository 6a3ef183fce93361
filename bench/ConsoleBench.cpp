// Recomputing a console document of 200 formula blocks: every block evaluated, typeset and
// written back in place; a skin change of 200 and 1,000 blocks shown in a view; and one Enter in
// a console of 200 and 1,000 blocks with plots, with its save on its own, as the program saves
// (a store on disk and the defaults in a file), reading a store of 1,000 saves at start, and merging
// two consoles' saves that both redrew a log of 200 to 4,000 entries, on the offscreen platform.
#include "calculator/console/ConsoleStoreChanges.h"
#include "calculator/console/ConsoleWorkspace.h"
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/VirtualScheduler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <limits>
#include <memory>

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

// Plots as the program draws them: a 460 x 240 picture of the curve, drawn anew each time.
ConsolePlotImages benchPlots() {
    ConsolePlotImages plots;
    plots.plotImage = [](const CompiledFunction& fn, const QString&, const ConsoleLook& look) {
        QImage image(consoleplots::kFunctionPlotSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(look.light ? Qt::white : Qt::black);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath curve;
        for (int x = 0; x < image.width(); ++x) {
            const double y = fn(-10 + 20.0 * x / image.width());
            const QPointF at(x, image.height() / 2 - y * 20);
            x == 0 ? curve.moveTo(at) : curve.lineTo(at);
        }
        p.setPen(QPen(Qt::blue, 2));
        p.drawPath(curve);
        return image;
    };
    const consoleplots::PlotColors colors{Qt::white, Qt::gray, Qt::black, Qt::blue};
    plots.specialPlotImage = [colors](const QString& command, ScriptEvaluator& evaluator,
                                      const ConsoleLook&) {
        return consoleplots::specialPlot(command, evaluator, colors);
    };
    return plots;
}

// Every fifth line plots a curve, every tenth a distribution.
QString enteredLine(int i) {
    if (i % 10 == 9) return QStringLiteral("plotnorm(%1, 2)").arg(i % 7);
    if (i % 5 == 4) return QStringLiteral("plot(sin(x) + %1)").arg(i);
    return i == 0 ? QStringLiteral("v0 = 1")
                  : QStringLiteral("v%1 = sqrt(v%2^2 + %1)/2 + sin(%1)").arg(i).arg(i - (i % 5 == 0 ? 2 : 1));
}

// A console as the program has it: its saved state in a store folder, the defaults in a file whose
// changes are written together (the benchmark writes them once per Enter). The defaults are given a
// scheduler, as the program gives them one: without it every key a save sets replaces the file at
// once, and each replacement waits for the disk.
struct SavingConsole {
    explicit SavingConsole(int blocks)
        : defaults(dir.filePath("prefs"), QStringLiteral("bench.console"),
                   platform::linux_backend::FileDefaults::Writes::coalesced, &scheduler),
          store(std::make_shared<ConsoleStore>(dir.filePath("console"))),
          ws(defaults, evaluator, plots, store) {
        ws.restoreOnce();
        for (next = 0; next < blocks;)
            appendBlock();
        ws.saveConsoleState();
    }
    // A block at the end, as an Enter writes it.
    void appendBlock() {
        const QString line = enteredLine(next++);
        ws.session.consoleHistory.append(line);
        ws.caret = consolerich::textLength(ws.document);
        QTextCursor end(&ws.document);
        end.setPosition(ws.safeInsertLocation());
        formulablock::writeBlock(end, formulablock::makeBlock(line, ++ConsoleWorkspace::blockCounter(),
                                                              Qt::AlignHCenter, evaluator, ws.look, plots));
    }
    // What an Enter does to the document before its save: the new block written, then every block
    // evaluated in order and written again in place from the last, as the recompute does.
    void changeAsAnEnterDoes() {
        appendBlock();
        evaluator.run(QStringLiteral("clear"));
        const QList<consolerich::Run> blocks = consolerich::runs(ws.document, consolerich::BlockUnit);
        QList<formulablock::Block> made;
        for (const consolerich::Run& block : blocks) {
            const QString source = consolerich::formatAt(ws.document, block.range.start)
                                       .stringProperty(consolerich::BlockSource);
            made.append(
                formulablock::makeBlock(source, block.value, Qt::AlignHCenter, evaluator, ws.look, plots));
        }
        QTextCursor cursor(&ws.document);
        for (qsizetype k = blocks.size() - 1; k >= 0; --k) {
            cursor.setPosition(blocks[k].range.start);
            cursor.setPosition(blocks[k].range.end(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            formulablock::writeBlock(cursor, made[k], false);
        }
    }
    QTemporaryDir dir;
    // Never runs: the benchmarks flush.
    platform::sim::VirtualScheduler scheduler;
    platform::linux_backend::FileDefaults defaults;
    ScriptEvaluator evaluator;
    ConsolePlotImages plots = benchPlots();
    std::shared_ptr<ConsoleStore> store;
    ConsoleWorkspace ws;
    int next = 0;
};

// One Enter's save: what the Enter changed captured, encoded and written, on the main thread.
void BM_EnterSave(benchmark::State& state) {
    SavingConsole console(int(state.range(0)));
    const int encodedBefore = console.ws.document.pngEncodes();
    for (auto _ : state) {
        state.PauseTiming();
        console.changeAsAnEnterDoes();
        state.ResumeTiming();
        console.ws.saveConsoleState();
        console.defaults.flush();
    }
    state.counters["journal_kB"] = double(console.store->journalBytes()) / 1024;
    state.counters["encoded_per_enter"] =
        double(console.ws.document.pngEncodes() - encodedBefore) / double(state.iterations());
}
BENCHMARK(BM_EnterSave)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole Enter: the line evaluated, every block evaluated and typeset again, and the save.
void BM_Enter(benchmark::State& state) {
    SavingConsole console(int(state.range(0)));
    for (auto _ : state) {
        console.ws.consoleSubmit(enteredLine(console.next++));
        console.defaults.flush();
    }
}
BENCHMARK(BM_Enter)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Reading the saved console at start from a journal of N Enters' saves, as a killed program leaves
// it (not folded into a snapshot).
void BM_StoreLoad(benchmark::State& state) {
    SavingConsole console(0);
    console.store->setCompactBytes(std::numeric_limits<qint64>::max());
    for (int i = 0; i < state.range(0); ++i) {
        console.appendBlock();
        console.ws.saveConsoleState();
    }
    const QString from = console.dir.filePath("console");
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString to = console.dir.filePath(QStringLiteral("copy%1").arg(++copies));
        QDir().mkpath(to);
        for (const QString& name : QDir(from).entryList(QDir::Files))
            if (name != QLatin1String("lock")) QFile::copy(from + u'/' + name, to + u'/' + name);
        auto store = std::make_unique<ConsoleStore>(to);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->load());
        state.PauseTiming();
        store.reset(); // folds the journal: not part of the start
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreLoad)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Two consoles of one folder that both put an entry before a log of N entries and blocks (each
// redrew the whole log): the save that finds the other's first lays the log out again piece by
// piece.
ConsoleState redrawnLog(const QString& first, int entries) {
    ConsoleState s;
    auto line = [&s](const QString& text, std::optional<qint64> entry, std::optional<qint64> block) {
        ConsoleSpan span;
        span.start = s.log.text.size();
        span.logIndex = entry;
        s.log.text += text;
        if (block) {
            span.blockUnit = block;
            span.blockSource = text;
        }
        span.length = s.log.text.size() - span.start;
        s.log.spans.append(span);
        s.log.text += u'\n';
    };
    qint64 entry = 0;
    if (!first.isEmpty()) {
        s.commands << QStringLiteral("# ") + first;
        line(first, entry++, std::nullopt);
    }
    for (int i = 0; i < entries; ++i) {
        s.commands << QStringLiteral("# e%1").arg(i);
        line(QStringLiteral("e%1").arg(i), entry++, std::nullopt);
        line(QStringLiteral("x%1 = %1").arg(i), std::nullopt, i + 1);
    }
    return s;
}

void BM_MergeBothRedrew(benchmark::State& state) {
    const int n = int(state.range(0));
    const ConsoleState base = redrawnLog({}, n), theirs = redrawnLog(QStringLiteral("t"), n),
                       mine = redrawnLog(QStringLiteral("m"), n);
    const auto mineEdit = consoletext::diff(base.log, mine.log);
    for (auto _ : state) {
        std::optional<ConsoleTextEdit> edit;
        benchmark::DoNotOptimize(consolestore::merge(base, theirs, mine, mineEdit, edit, 100));
    }
}
BENCHMARK(BM_MergeBothRedrew)->Arg(200)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Anything that asks the services for a scheduler gets one that never runs.
    platform::services().install<platform::Scheduler>(std::make_shared<platform::sim::VirtualScheduler>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
