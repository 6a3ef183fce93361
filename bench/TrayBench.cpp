// The tray is rebuilt on every launch, quit, activation, settings change and status-item change:
// with menu-bar applications and other programs' status items it must stay well inside a frame.
#include "BenchBar.h"
#include "app/Settings.h"
#include "platform/Services.h"
#include "platform/sim/SimStatusItems.h"
#include "platform/sim/SimWorld.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tovrika;

namespace {

// 10 accessory applications with icons and 15 programs with only a status item, 3 of them hidden.
void fillWorld(platform::sim::SimWorld& world, platform::sim::SimStatusItems& items) {
    world.install();
    for (int i = 0; i < 10; ++i) {
        platform::RunningApplication a;
        a.pid = 1000 + i;
        a.name = QString("Helper %1").arg(i);
        a.bundlePath = QString("/opt/helpers/Helper%1.app").arg(i);
        a.iconName = "helper";
        a.activationPolicy = platform::ActivationPolicy::Accessory;
        world.workspace->launch(a);
    }
    QVariantList hidden;
    for (int i = 0; i < 15; ++i) {
        platform::StatusItems::Item item;
        item.id = QString(":1.%1/StatusNotifierItem").arg(100 + i);
        item.pid = 2000 + i;
        item.title = QString("Tray %1").arg(i);
        item.executablePath = QString("/opt/tray%1/bin/tray").arg(i);
        item.icon = QImage(22, 22, QImage::Format_ARGB32);
        item.icon.fill(Qt::darkCyan);
        items.add(item, {"Open", "", "Quit"});
        if (i % 5 == 0) hidden << item.executablePath;
    }
    world.defaults->set("taskbarHiddenTrayApps", hidden);
    world.defaults->set("trayIconOrder", QVariantList{"shortcut:trash", "shortcut:downloads", "chevron"});
}

void rebuild(benchmark::State& state, bool widgets) {
    platform::sim::SimWorld world;
    auto items = std::make_shared<platform::sim::SimStatusItems>();
    fillWorld(world, *items);
    platform::services().install<platform::StatusItems>(items);
    auto owned = std::make_unique<BenchBar>(world, widgets ? taskbarBarParts() : TaskbarParts{});
    TaskbarPanel& bar = owned->panel;
    bar.start();
    for (auto _ : state) {
        owned->parts.trayArea.rebuild();
        benchmark::DoNotOptimize(owned->parts.trayArea.items().size());
        if (widgets) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["items"] = double(owned->parts.trayArea.items().size());
    bar.teardown(false);
    owned.reset();
    platform::services().clear();
}

void BM_RebuildTray25Programs_Model(benchmark::State& state) {
    rebuild(state, false);
}
void BM_RebuildTray25Programs_Widgets(benchmark::State& state) {
    rebuild(state, true);
}

BENCHMARK(BM_RebuildTray25Programs_Model)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildTray25Programs_Widgets)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
