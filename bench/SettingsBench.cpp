// A flag read happens on every key event: it must be served from memory, never from disk.
#include "app/AppMode.h"
#include "app/Settings.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"
#include "platform/linux/FileDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tovrika;

static void BM_FlagRead(benchmark::State& state) {
    QTemporaryDir dir;
    auto defaults = std::make_shared<platform::linux_backend::FileDefaults>(dir.path(), "com.kolbar.tovrika");
    platform::services().clear();
    platform::install<platform::Defaults>(defaults);
    AppMode::overrideForTesting(false);
    platform::NotificationCenter notifications;
    Settings settings(*defaults, notifications);
    settings.set(true, Settings::Key::autoSwitchLayoutEnabled);
    for (auto _ : state) {
        bool v = settings.flag(Settings::Key::autoSwitchLayoutEnabled, true);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FlagRead);

static void BM_FlagReadAbsentKey(benchmark::State& state) {
    QTemporaryDir dir;
    auto defaults = std::make_shared<platform::linux_backend::FileDefaults>(dir.path(), "com.kolbar.tovrika");
    platform::services().clear();
    platform::install<platform::Defaults>(defaults);
    AppMode::overrideForTesting(false);
    platform::NotificationCenter notifications;
    Settings settings(*defaults, notifications);
    for (auto _ : state) {
        bool v = settings.flag(Settings::Key::taskbarEnabled, false);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FlagReadAbsentKey);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
