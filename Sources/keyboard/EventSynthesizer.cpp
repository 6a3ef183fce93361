#include "keyboard/EventSynthesizer.h"
#include "platform/EventTaps.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/WorldState.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>
#include <variant>

namespace tovrika {

namespace {

struct Pause {
    double seconds;
};
using Step = std::variant<platform::Event, Pause, std::function<void()>>;

// Each world's state gets a generation of its own, so a pause scheduled in an earlier world
// never drains a later world's queue. A counter only: no world's state lives in it.
std::atomic<quint64> nextGeneration{1};

// The world's tagged source and the queue of what is posted into it, kept with that world.
struct State {
    std::mutex sourceMutex;
    std::shared_ptr<platform::EventSource> source;
    bool sourceTried = false;
    std::deque<Step> queue;
    bool running = false;
    int holds = 0;
    quint64 generation = nextGeneration++;
};

bool onMainThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Main thread only (the first use installs it); calls from other threads hop there first.
State& state() {
    return platform::worldState<State>();
}

// Callers on other threads (dictation) hop to the main queue; the order among them holds.
bool hopToMainThread(std::function<void()> call) {
    if (onMainThread()) return false;
    platform::service<platform::Scheduler>().async(std::move(call));
    return true;
}

void drain() {
    State& st = state();
    while (!st.queue.empty()) {
        Step step = std::move(st.queue.front());
        st.queue.pop_front();
        if (auto* e = std::get_if<platform::Event>(&step)) {
            if (auto* taps = platform::services().find<platform::EventTaps>()) taps->post(*e);
        } else if (auto* p = std::get_if<Pause>(&step)) {
            const quint64 generation = st.generation;
            platform::service<platform::Scheduler>().after(p->seconds, [generation] {
                if (state().generation == generation) drain();
            });
            return;
        } else {
            std::get<std::function<void()>>(step)();
        }
    }
    st.running = false;
}

void enqueue(std::vector<Step> steps) {
    State& st = state();
    for (Step& s : steps)
        st.queue.push_back(std::move(s));
    if (st.running) return;
    st.running = true;
    drain();
}

platform::Event keyEvent(quint16 keyCode, bool down, quint64 flags) {
    platform::Event e = platform::Event::keyboard(EventSynthesizer::source(), keyCode, down);
    e.setFlags(flags);
    return e;
}

} // namespace

const platform::EventSource* EventSynthesizer::source() {
    State& st = state();
    std::lock_guard lock(st.sourceMutex);
    if (!st.sourceTried) {
        st.sourceTried = true;
        if (auto* taps = platform::services().find<platform::EventTaps>()) {
            st.source = taps->createSource();
            if (st.source) st.source->userData = tag;
        }
    }
    return st.source.get();
}

void EventSynthesizer::sendUnicodeString(const QString& text) {
    if (text.isEmpty() || hopToMainThread([text] { sendUnicodeString(text); })) return;
    std::vector<Step> steps;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = f.toNextBoundary();
        if (end <= start) end = text.size();
        const QString character = text.mid(start, end - start);
        for (bool down : {true, false}) {
            platform::Event e = keyEvent(0, down, 0);
            e.setUnicodeString(character);
            steps.emplace_back(std::move(e));
        }
        steps.emplace_back(Pause{characterPause});
        start = end;
    }
    enqueue(std::move(steps));
}

void EventSynthesizer::pressKey(quint16 keyCode, quint64 flags) {
    if (hopToMainThread([keyCode, flags] { pressKey(keyCode, flags); })) return;
    std::vector<Step> steps;
    steps.emplace_back(keyEvent(keyCode, true, flags));
    steps.emplace_back(keyEvent(keyCode, false, flags));
    enqueue(std::move(steps));
}

void EventSynthesizer::pause(double seconds) {
    if (hopToMainThread([seconds] { pause(seconds); })) return;
    std::vector<Step> steps;
    steps.emplace_back(Pause{seconds});
    enqueue(std::move(steps));
}

void EventSynthesizer::perform(std::function<void()> step) {
    if (hopToMainThread([step] { perform(step); })) return;
    std::vector<Step> steps;
    steps.emplace_back(std::move(step));
    enqueue(std::move(steps));
}

void EventSynthesizer::holdUserKeys() {
    if (state().holds++ == 0)
        if (auto* taps = platform::services().find<platform::EventTaps>()) taps->holdKeys();
}

void EventSynthesizer::releaseUserKeys() {
    State& st = state();
    if (st.holds == 0 || --st.holds > 0) return;
    if (auto* taps = platform::services().find<platform::EventTaps>()) taps->releaseKeys();
}

bool EventSynthesizer::isBusy() {
    return state().running;
}

} // namespace tovrika
