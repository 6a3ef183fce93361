// The bar rebuilds its row and tray on every launch, quit, activation, hide and unhide, and runs
// its window guard four times a second: both must stay well inside a frame.
#include "BenchBar.h"
#include "app/Settings.h"
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tovrika;

namespace {

void fillWorld(platform::sim::SimWorld& world, int apps) {
    world.install();
    QVariantList pins;
    for (int i = 0; i < apps; ++i) {
        platform::RunningApplication a;
        a.pid = 1000 + i;
        a.name = QString("App %1").arg(i);
        a.bundlePath = QString("/opt/apps/App%1.app").arg(i);
        a.desktopEntryPath = QString("/usr/share/applications/app%1.desktop").arg(i);
        world.workspace->launch(a);
        if (i % 6 == 0) pins << a.bundlePath;
        world.windowSystem.windows->open(a.pid, a.name, "Window", QRectF(20 * i, 10 * i, 800, 600));
    }
    world.defaults->set("taskbarPinnedApps", pins);
    world.launcherBadges->entries = {{"app3.desktop", "2"}, {"app7.desktop", "15"}};
}

void rebuild(benchmark::State& state, bool widgets) {
    platform::sim::SimWorld world;
    fillWorld(world, 30);
    auto owned = std::make_unique<BenchBar>(world, widgets ? taskbarBarParts() : TaskbarParts{});
    TaskbarPanel& bar = owned->panel;
    bar.start();
    for (auto _ : state) {
        owned->parts.appRow.rebuild();
        benchmark::DoNotOptimize(owned->parts.appRow.entries().size());
        if (widgets) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bar.teardown(false);
    owned.reset();
    platform::services().clear();
}

void BM_RebuildIcons30Apps_Model(benchmark::State& state) {
    rebuild(state, false);
}
void BM_RebuildIcons30Apps_Widgets(benchmark::State& state) {
    rebuild(state, true);
}

void BM_GuardTick(benchmark::State& state) {
    platform::sim::SimWorld world;
    fillWorld(world, 30);
    auto owned = std::make_unique<BenchBar>(world, TaskbarParts{});
    TaskbarPanel& bar = owned->panel;
    bar.start();
    for (auto _ : state)
        owned->parts.guard.scan();
    bar.teardown(false);
    owned.reset();
    platform::services().clear();
}

// The frontmost application with windows: a steady tick compares the window-list signature only;
// a scanning tick (a window over the bar keeps the guard looking) walks the application's windows.
void guardFrontmost(benchmark::State& state, bool overBar) {
    platform::sim::SimWorld world;
    fillWorld(world, 30);
    world.defaults->set("taskbarEnabled", true);
    world.workspace->activate(1005);
    auto& windows = *world.windowSystem.windows;
    for (int i = 0; i < 5; ++i)
        windows.open(1005, "App 5", "Extra", QRectF(100 + 30 * i, 100, 700, 500));
    // Bottom 40 points into the bar but too short to lift: pending at every other scan.
    const auto low = windows.open(1005, "App 5", "Low", QRectF(0, 1080 - 130, 400, 130));
    if (!overBar) windows.find(low)->element.frame.moveTop(100);
    auto owned = std::make_unique<BenchBar>(world, TaskbarParts{});
    TaskbarPanel& bar = owned->panel;
    bar.start();
    for (auto _ : state)
        owned->parts.guard.scan();
    bar.teardown(false);
    owned.reset();
    platform::services().clear();
}
void BM_GuardTickFrontmostSteady(benchmark::State& state) {
    guardFrontmost(state, false);
}
void BM_GuardTickFrontmostScanning(benchmark::State& state) {
    guardFrontmost(state, true);
}

// An activation: the row keeps its shape, so only the two buttons whose state changed are touched.
void BM_ActivationEvent30Apps_Widgets(benchmark::State& state) {
    platform::sim::SimWorld world;
    fillWorld(world, 30);
    auto owned = std::make_unique<BenchBar>(world, taskbarBarParts());
    TaskbarPanel& bar = owned->panel;
    bar.start();
    qint64 pid = 1000;
    for (auto _ : state) {
        pid = pid == 1000 ? 1001 : 1000;
        world.workspace->activate(pid);
        benchmark::DoNotOptimize(owned->parts.appRow.entries().size());
    }
    bar.teardown(false);
    owned.reset();
    platform::services().clear();
}

BENCHMARK(BM_RebuildIcons30Apps_Model)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildIcons30Apps_Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActivationEvent30Apps_Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardTickFrontmostSteady)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardTickFrontmostScanning)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
