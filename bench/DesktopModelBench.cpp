// The desktop model's cost per window-manager event with 100 client windows: a window's facts
// changing (a title, a move), a restack, the active window changing, and the application list read
// after each.
#include "platform/x11/DesktopModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace tovrika::platform::x11;

namespace {

DesktopModel filled(int windows, std::vector<quint32>& ids) {
    DesktopModel model([](qint64 pid) {
        return ProcessFacts{QString("/usr/bin/p%1").arg(pid), "p", {}, {}};
    });
    ids.clear();
    for (int i = 0; i < windows; ++i)
        ids.push_back(quint32(0x1000 + i));
    for (quint32 id : model.setStacking(ids)) {
        ClientWindow w;
        w.id = id;
        w.pid = 1000 + id % 40;
        w.title = QString("window %1").arg(id);
        model.updateWindow(w);
    }
    return model;
}

void BM_WindowChanged(benchmark::State& state) {
    std::vector<quint32> ids;
    DesktopModel model = filled(int(state.range(0)), ids);
    int n = 0;
    for (auto _ : state) {
        ClientWindow w = *model.window(ids[size_t(n++) % ids.size()]);
        w.frame.translate(1, 0);
        model.updateWindow(w);
        benchmark::DoNotOptimize(model.windows().size());
    }
}
BENCHMARK(BM_WindowChanged)->Arg(100);

void BM_Restacked(benchmark::State& state) {
    std::vector<quint32> ids;
    DesktopModel model = filled(int(state.range(0)), ids);
    for (auto _ : state) {
        std::rotate(ids.begin(), ids.begin() + 1, ids.end());
        model.setStacking(ids);
        benchmark::DoNotOptimize(model.windows().size());
    }
}
BENCHMARK(BM_Restacked)->Arg(100);

void BM_ActiveWindowChanged(benchmark::State& state) {
    std::vector<quint32> ids;
    DesktopModel model = filled(int(state.range(0)), ids);
    int n = 0;
    for (auto _ : state) {
        model.setActiveWindow(ids[size_t(n++) % ids.size()]);
        const ClientWindow* w = model.window(model.activeWindow());
        benchmark::DoNotOptimize(model.process(w->pid).name.size());
    }
}
BENCHMARK(BM_ActiveWindowChanged)->Arg(100);

} // namespace

BENCHMARK_MAIN();
