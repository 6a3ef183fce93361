#pragma once
// The one source of every keyboard event the program posts. Its events carry `tag` in field 42,
// by which the program's own tap and the layout switcher recognise and pass them.
//
// Posting goes through one serial queue on the main thread: presses, typed text, pauses and steps
// (`perform`) run strictly in the order they were queued, and the pauses run on the scheduler's
// clock instead of blocking. A call made while the queue is idle posts its first event at once.
// The program makes one and hands it to everything that types, so their steps share the queue.
#include "platform/Event.h"
#include "platform/EventTaps.h"
#include "platform/Scheduler.h"

#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace tovrika {

class EventSynthesizer {
public:
    // Without event taps nothing is posted; the queue still runs its steps and pauses.
    EventSynthesizer(platform::Scheduler& scheduler, platform::EventTaps* taps);
    // What is still queued is dropped; a pause or a hop from another thread that comes due later
    // does nothing.
    ~EventSynthesizer();
    EventSynthesizer(const EventSynthesizer&) = delete;
    EventSynthesizer& operator=(const EventSynthesizer&) = delete;

    static constexpr qint64 tag = 0x54564B53;
    // Pause after each typed Character and after each deleting Backspace of a retype.
    static constexpr double characterPause = 0.002;

    // The tagged source, created on first use; null when it cannot be created (events then go out
    // untagged). Main thread only, as are the holds and isBusy(); the posting calls below take any
    // thread.
    const platform::EventSource* source();

    // Types the text as Unicode key events, one key-down/key-up pair per Character (grapheme
    // cluster) with flags 0, each followed by a 2 ms pause.
    void sendUnicodeString(const QString& text);
    // One press of the key (down, then up) with these flags (0: no modifier). No pause.
    void pressKey(quint16 keyCode, quint64 flags = 0);
    // Holds the queue for this long before its next step.
    void pause(double seconds);
    // Runs `step` on the main thread when the queue reaches it.
    void perform(std::function<void()> step);
    // Holds the user's keys back (EventTaps::holdKeys) until the matching releaseUserKeys(), so
    // that what is posted in between reaches the program before the keys typed meanwhile.
    void holdUserKeys();
    void releaseUserKeys();
    // True while queued steps are waiting or paused.
    bool isBusy() const;

private:
    struct Pause {
        double seconds;
    };
    using Step = std::variant<platform::Event, Pause, std::function<void()>>;
    struct State;

    bool hopToMainThread(std::function<void()> call);
    void enqueue(std::vector<Step> steps);
    void drain();
    platform::Event keyEvent(quint16 keyCode, bool down, quint64 flags);

    platform::Scheduler& scheduler_;
    platform::EventTaps* taps_;
    // Shared only so that timers and hops can tell, by a weak reference, that this one is gone.
    std::shared_ptr<State> state_;
};

} // namespace tovrika
