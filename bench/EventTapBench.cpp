// The tap callback for an ordinary letter key: every hotkey, remap and the auto-switcher's
// bookkeeping run for it, inside the system's time limit for a tap.
#include "app/AppMode.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/EventTap.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/Services.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimInputSources.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimWorld.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace tovrika;

static void BM_TapCallbackLetterKey(benchmark::State& state) {
    platform::sim::SimWorld world;
    world.install();
    // The tap keeps these by pointer and removes itself from the taps when it goes, after the
    // registry is cleared below: they live here, past the tap.
    const auto taps = std::make_shared<platform::sim::SimEventTaps>(world);
    const auto sources = std::make_shared<platform::sim::SimInputSources>(world);
    const auto pasteboard = std::make_shared<platform::sim::SimPasteboard>();
    const auto sounds = std::make_shared<platform::sim::SimSounds>();
    platform::install<platform::EventTaps>(taps);
    platform::install<platform::InputSources>(sources);
    platform::install<platform::Pasteboard>(pasteboard);
    platform::install<platform::Sounds>(sounds);
    AppMode::overrideForTesting(false);
    Settings settings(*world.defaults, *world.notifications);
    auto& r = platform::services();
    EventSynthesizer synthesizer(*world.scheduler, r.find<platform::EventTaps>());
    TovrikaPresence presence(*world.scheduler, *world.defaults, world.instances.get());
    EventTap tap(settings,
                 {*world.scheduler, *world.workspace, synthesizer, presence, r.find<platform::EventTaps>(),
                  r.find<platform::InputSources>(), r.find<platform::Pasteboard>(),
                  r.find<platform::Sounds>(), r.find<platform::StatusBar>()});
    tap.createTap();
    const quint16 letters[] = {0, 11, 8, 2, 14, 3, 5, 4}; // a b c d e f g h: a word that keeps growing
    std::size_t i = 0;
    for (auto _ : state) {
        platform::Event e = platform::Event::keyboard(nullptr, letters[i++ % 8], true);
        benchmark::DoNotOptimize(tap.handle(e));
        // A new word every 16 keys keeps the buffer at a typical length.
        if (i % 16 == 0) tap.autoSwitcher.handleMouseDown();
    }
    platform::services().clear();
}
BENCHMARK(BM_TapCallbackLetterKey);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
