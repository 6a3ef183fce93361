#include "keyboard/EventSynthesizer.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QThread>
#include <deque>
#include <mutex>

namespace tovrika {

// The tagged source and the queue of what is posted into it.
struct EventSynthesizer::State {
    std::mutex sourceMutex;
    std::shared_ptr<platform::EventSource> source;
    bool sourceTried = false;
    std::deque<Step> queue;
    bool running = false;
    int holds = 0;
};

namespace {

bool onMainThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

EventSynthesizer::EventSynthesizer(platform::Scheduler& scheduler, platform::EventTaps* taps)
    : scheduler_(scheduler), taps_(taps), state_(std::make_shared<State>()) {}

// The scheduler may be gone first (a test world torn down), so pending timers are left to find
// the state gone rather than cancelled.
EventSynthesizer::~EventSynthesizer() = default;

// Callers on other threads (dictation) hop to the main queue; the order among them holds. The
// synthesizer goes on the main thread only, so a hop that finds it alive there may use it.
bool EventSynthesizer::hopToMainThread(std::function<void()> call) {
    if (onMainThread()) return false;
    scheduler_.async([alive = std::weak_ptr<State>(state_), call = std::move(call)] {
        if (alive.lock()) call();
    });
    return true;
}

void EventSynthesizer::drain() {
    State& st = *state_;
    while (!st.queue.empty()) {
        Step step = std::move(st.queue.front());
        st.queue.pop_front();
        if (auto* e = std::get_if<platform::Event>(&step)) {
            // The queue stands still until the taps can post it as meant.
            if (taps_ && !taps_->readyToPost(*e, [this, alive = std::weak_ptr<State>(state_)] {
                    if (alive.lock()) drain();
                })) {
                st.queue.push_front(std::move(step));
                return;
            }
            if (taps_) taps_->post(*e);
        } else if (auto* p = std::get_if<Pause>(&step)) {
            scheduler_.after(p->seconds, [this, alive = std::weak_ptr<State>(state_)] {
                if (alive.lock()) drain();
            });
            return;
        } else {
            std::get<std::function<void()>>(step)();
        }
    }
    st.running = false;
}

void EventSynthesizer::enqueue(std::vector<Step> steps) {
    State& st = *state_;
    for (Step& s : steps)
        st.queue.push_back(std::move(s));
    if (st.running) return;
    st.running = true;
    drain();
}

platform::Event EventSynthesizer::keyEvent(quint16 keyCode, bool down, quint64 flags) {
    platform::Event e = platform::Event::keyboard(source(), keyCode, down);
    e.setFlags(flags);
    return e;
}

const platform::EventSource* EventSynthesizer::source() {
    State& st = *state_;
    std::lock_guard lock(st.sourceMutex);
    if (!st.sourceTried) {
        st.sourceTried = true;
        if (taps_) {
            st.source = taps_->createSource();
            if (st.source) st.source->userData = tag;
        }
    }
    return st.source.get();
}

void EventSynthesizer::sendUnicodeString(const QString& text) {
    if (text.isEmpty() || hopToMainThread([this, text] { sendUnicodeString(text); })) return;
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
    if (hopToMainThread([this, keyCode, flags] { pressKey(keyCode, flags); })) return;
    std::vector<Step> steps;
    steps.emplace_back(keyEvent(keyCode, true, flags));
    steps.emplace_back(keyEvent(keyCode, false, flags));
    enqueue(std::move(steps));
}

void EventSynthesizer::pause(double seconds) {
    if (hopToMainThread([this, seconds] { pause(seconds); })) return;
    std::vector<Step> steps;
    steps.emplace_back(Pause{seconds});
    enqueue(std::move(steps));
}

void EventSynthesizer::perform(std::function<void()> step) {
    if (hopToMainThread([this, step] { perform(step); })) return;
    std::vector<Step> steps;
    steps.emplace_back(std::move(step));
    enqueue(std::move(steps));
}

void EventSynthesizer::holdUserKeys() {
    if (state_->holds++ == 0 && taps_) taps_->holdKeys();
}

void EventSynthesizer::releaseUserKeys() {
    State& st = *state_;
    if (st.holds == 0 || --st.holds > 0) return;
    if (taps_) taps_->releaseKeys();
}

bool EventSynthesizer::isBusy() const {
    return state_->running;
}

} // namespace tovrika
