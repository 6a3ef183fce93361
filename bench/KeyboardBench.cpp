// The key-down handler runs inside the event tap's callback: a letter key must cost well under
// 2 µs and a word end with its whole decision under 20 µs.
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/AutoSwitcher.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/Services.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimInputSources.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "platform/sim/SimWorld.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tovrika;
using namespace tovrika::platform;

namespace {

class NullLog : public Log {
public:
    void write(const QString&) override {}
};

struct World {
    sim::SimWorld sim;
    std::shared_ptr<sim::SimEventTaps> taps = std::make_shared<sim::SimEventTaps>(sim);
    std::shared_ptr<sim::SimInputSources> sources = std::make_shared<sim::SimInputSources>(sim);
    Settings settings{*sim.defaults, *sim.notifications};
    EventSynthesizer synthesizer{*sim.scheduler, taps.get()};

    explicit World(bool userLists = false) {
        sim.install();
        auto log = std::make_shared<NullLog>();
        install<Log>(log);
        setProcessLog(log);
        install<EventTaps>(taps);
        install<InputSources>(sources);
        install<Sounds>(std::make_shared<sim::SimSounds>());
        AppMode::overrideForTesting(false);
        if (userLists) {
            QStringList words;
            for (int i = 0; i < 20; ++i)
                words << QString("слово%1").arg(i);
            settings.setForcedRussianWords(words);
            settings.setForcedEnglishWords(words);
            settings.setNeverSwitchWords(words);
        }
    }
    ~World() { services().clear(); }
    // Drops the queued retypes and what they posted, outside the timed part.
    void drain() {
        sim.scheduler->advance(1.0);
        taps->posted.clear();
        taps->delivered.clear();
        sources->setCurrent(sim::SimInputSources::english());
        sources->selections.clear();
    }
};

Event keyDown(quint16 key) {
    return Event::keyboard(nullptr, key, true);
}

// Keys of a word (U.S. positions).
const quint16 kGhbdtn[] = {5, 4, 11, 2, 17, 45}; // ghbdtn -> привет, switched
const quint16 kHello[] = {4, 14, 37, 37, 31};    // hello, scored and kept
// "ok, z " then gjyzk: the letter after the English word waits for the word after it, which goes
// to Russian and takes it along.
const quint16 kGjyzk[] = {5, 38, 16, 6, 40};
// "ok, f z b yt " then pyf.: four short words wait for the word after them and go with it.
const quint16 kPyf[] = {35, 16, 3, 47};
// "code " then lf ended by Return: a short word held at the end of a line.
const quint16 kLf[] = {37, 3};

void BM_LetterKey(benchmark::State& state) {
    World world;
    AutoSwitcher switcher(world.settings, *world.sim.scheduler, world.synthesizer, world.sources.get(),
                          services().find<Sounds>());
    const Event g = keyDown(5), esc = keyDown(KeyCode::Escape);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(switcher.handleKeyDown(g, 5, 0));
        if (++n == 20) { // keep the word a realistic length
            n = 0;
            switcher.handleKeyDown(esc, KeyCode::Escape, 0);
        }
    }
    state.SetLabel("ns per key (one Escape every 20 keys)");
}
BENCHMARK(BM_LetterKey);

template <std::size_t N>
void wordEnd(benchmark::State& state, const quint16 (&keys)[N], bool userLists,
             const std::vector<quint16>& before = {}, quint16 endKey = KeyCode::Space) {
    World world(userLists);
    AutoSwitcher switcher(world.settings, *world.sim.scheduler, world.synthesizer, world.sources.get(),
                          services().find<Sounds>());
    const Event end = keyDown(endKey);
    for (auto _ : state) {
        state.PauseTiming();
        world.drain();
        for (quint16 k : before)
            switcher.handleKeyDown(keyDown(k), k, 0);
        for (quint16 k : keys)
            switcher.handleKeyDown(keyDown(k), k, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(switcher.handleKeyDown(end, endKey, 0));
    }
}

void BM_WordEndSwitched(benchmark::State& state) {
    wordEnd(state, kGhbdtn, false);
}
void BM_WordEndKept(benchmark::State& state) {
    wordEnd(state, kHello, false);
}
void BM_WordEndSwitchedWithUserLists(benchmark::State& state) {
    wordEnd(state, kGhbdtn, true);
}
void BM_WordEndSwitchedWithShortWordBefore(benchmark::State& state) {
    wordEnd(state, kGjyzk, false, {31, 40, 43, KeyCode::Space, 6, KeyCode::Space}); // "ok, z "
}
void BM_WordEndSwitchedWithFourShortWordsBefore(benchmark::State& state) {
    wordEnd(state, kPyf, false,
            {31, 40, 43, KeyCode::Space, 3, KeyCode::Space, 6, KeyCode::Space, 11, KeyCode::Space, 16, 17,
             KeyCode::Space}); // "ok, f z b yt "
}
// Forty: the word end costs no more per word held, since each joined the run when it was typed.
void BM_WordEndSwitchedWithFortyShortWordsBefore(benchmark::State& state) {
    std::vector<quint16> before{31, 40, 43, KeyCode::Space}; // "ok, "
    for (int i = 0; i < 10; ++i)
        before.insert(before.end(), {3, KeyCode::Space, 6, KeyCode::Space, 11, KeyCode::Space, 16, 17,
                                     KeyCode::Space}); // "f z b yt "
    wordEnd(state, kPyf, false, before);
}
void BM_WordEndReturnAfterHeldShortWord(benchmark::State& state) {
    wordEnd(state, kLf, false, {8, 31, 2, 14, KeyCode::Space}, KeyCode::Return); // "code " lf
}
BENCHMARK(BM_WordEndSwitched);
BENCHMARK(BM_WordEndKept);
BENCHMARK(BM_WordEndSwitchedWithUserLists);
BENCHMARK(BM_WordEndSwitchedWithShortWordBefore);
BENCHMARK(BM_WordEndSwitchedWithFourShortWordsBefore);
BENCHMARK(BM_WordEndSwitchedWithFortyShortWordsBefore);
BENCHMARK(BM_WordEndReturnAfterHeldShortWord);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
