#pragma once
// The one source of every keyboard event the program posts. Its events carry `tag` in field 42,
// by which the program's own tap and the layout switcher recognise and pass them.
//
// Posting goes through one serial queue on the main thread: presses, typed text, pauses and steps
// (`perform`) run strictly in the order they were queued, and the pauses run on the scheduler's
// clock instead of blocking. A call made while the queue is idle posts its first event at once.
#include "platform/Event.h"

#include <QString>
#include <functional>

namespace tovrika {

class EventSynthesizer {
public:
    EventSynthesizer() = delete;

    static constexpr qint64 tag = 0x54564B53;
    // Pause after each typed Character and after each deleting Backspace of a retype.
    static constexpr double characterPause = 0.002;

    // The installed world's source, created on first use; null when it cannot be created (events
    // then go out untagged). Main thread only, as are the holds and isBusy(); the posting calls
    // below take any thread.
    static const platform::EventSource* source();

    // Types the text as Unicode key events, one key-down/key-up pair per Character (grapheme
    // cluster) with flags 0, each followed by a 2 ms pause.
    static void sendUnicodeString(const QString& text);
    // One press of the key (down, then up) with these flags (0: no modifier). No pause.
    static void pressKey(quint16 keyCode, quint64 flags = 0);
    // Holds the queue for this long before its next step.
    static void pause(double seconds);
    // Runs `step` on the main thread when the queue reaches it.
    static void perform(std::function<void()> step);
    // Holds the user's keys back (EventTaps::holdKeys) until the matching releaseUserKeys(), so
    // that what is posted in between reaches the program before the keys typed meanwhile.
    static void holdUserKeys();
    static void releaseUserKeys();
    // True while queued steps are waiting or paused.
    static bool isBusy();
};

} // namespace tovrika
