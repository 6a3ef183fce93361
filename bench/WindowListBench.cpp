// The window guard reads the window list every 0.25 s, so one snapshot must stay far below a
// millisecond per window. Runs on its own Xvfb with openbox and 40 client windows.
#include "X11Session.h"
#include "platform/linux/QtScheduler.h"
#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace tovrika::platform;
using namespace tovrika::platform::x11;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tovrika::test::X11Session session;
    if (!session.started()) {
        std::fprintf(stderr, "no Xvfb with openbox: %s\n", qPrintable(session.error()));
        return 1;
    }
    constexpr int kWindows = 40;
    for (int i = 0; i < kWindows; ++i)
        if (!session.startClient(QString("Window %1").arg(i), 200 + i, 150 + i)) return 1;
    std::shared_ptr<X11Connection> x = X11Connection::open(session.display());
    auto screens = std::make_shared<X11Screens>(x);
    tovrika::platform::linux_backend::QtScheduler scheduler;
    auto windows = std::make_shared<X11Windows>(x, screens, scheduler);
    if (!tovrika::test::X11Session::waitFor([&] { return windows->windowList(true).size() >= kWindows; },
                                            20)) {
        std::fprintf(stderr, "the window manager did not list %d windows\n", kWindows);
        return 1;
    }
    benchmark::RegisterBenchmark("WindowList/40 windows", [&](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(windows->windowList(true));
        state.counters["per window"] = benchmark::Counter(
            double(state.iterations()) * kWindows, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WindowElements/one application", [&](benchmark::State& state) {
        const qint64 pid = windows->windowList(true).first().ownerPid;
        for (auto _ : state)
            benchmark::DoNotOptimize(windows->windows(pid));
    })->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
