#include "KeyboardFixture.h"

#include <thread>

using namespace tovrika;
using namespace tovrika::platform;

namespace {

class EventSynthesizerTest : public test::KeyboardFixture {
protected:
    QList<Event> postedKeyDowns() const {
        QList<Event> out;
        for (const Event& e : taps->posted)
            if (e.isKeyDown()) out.append(e);
        return out;
    }
};

TEST_F(EventSynthesizerTest, TypesEachCharacterAsOneTaggedPairWithPauses) {
    const double start = scheduler().now();
    synthesizer->sendUnicodeString(QString::fromUtf8("a👍🏽\n"));
    // The first pair goes out at once; the rest wait for their pauses.
    EXPECT_EQ(taps->posted.size(), 2);
    settle();
    ASSERT_EQ(taps->posted.size(), 6);
    const QStringList expected{"a", QString::fromUtf8("👍🏽"), "\n"};
    for (int i = 0; i < 6; ++i) {
        const Event& e = taps->posted[i];
        EXPECT_EQ(e.type(), i % 2 ? EventType::KeyUp : EventType::KeyDown);
        EXPECT_EQ(e.keyCode(), 0);
        EXPECT_EQ(e.flags(), 0u);
        EXPECT_EQ(e.unicodeString(), expected[i / 2]);
        EXPECT_EQ(e.sourceUserData(), EventSynthesizer::tag);
    }
    EXPECT_EQ(text(), QString::fromUtf8("a👍🏽\n"));
    EXPECT_NEAR(scheduler().now() - start, 3 * EventSynthesizer::characterPause, 0.0015);
}

TEST_F(EventSynthesizerTest, EmptyTextPostsNothing) {
    synthesizer->sendUnicodeString("");
    EXPECT_TRUE(taps->posted.isEmpty());
    EXPECT_FALSE(synthesizer->isBusy());
}

TEST_F(EventSynthesizerTest, PressKeyPostsDownAndUpWithTheGivenFlags) {
    synthesizer->pressKey(KeyCode::Backspace);
    synthesizer->pressKey(KeyCode::Return, EventFlags::Shift);
    ASSERT_EQ(taps->posted.size(), 4);
    EXPECT_EQ(taps->posted[0].keyCode(), KeyCode::Backspace);
    EXPECT_EQ(taps->posted[1].type(), EventType::KeyUp);
    EXPECT_EQ(taps->posted[0].flags(), 0u);
    EXPECT_EQ(taps->posted[2].flags(), EventFlags::Shift);
    EXPECT_EQ(taps->posted[3].sourceUserData(), EventSynthesizer::tag);
}

TEST_F(EventSynthesizerTest, QueuedStepsKeepTheirOrderAcrossPauses) {
    QStringList order;
    synthesizer->sendUnicodeString("ab");
    synthesizer->perform([&] { order << "step:" + text(); });
    synthesizer->pause(0.015);
    synthesizer->sendUnicodeString("c");
    synthesizer->perform([&] { order << "end:" + text(); });
    EXPECT_TRUE(synthesizer->isBusy());
    EXPECT_TRUE(order.isEmpty());
    settle();
    EXPECT_EQ(order, (QStringList{"step:ab", "end:abc"}));
    EXPECT_FALSE(synthesizer->isBusy());
}

TEST_F(EventSynthesizerTest, WithoutASourceEventsGoOutUntagged) {
    taps->failSourceCreation = true;
    EXPECT_EQ(synthesizer->source(), nullptr);
    synthesizer->sendUnicodeString("x");
    settle();
    ASSERT_FALSE(postedKeyDowns().isEmpty());
    EXPECT_EQ(postedKeyDowns().first().sourceUserData(), 0);
    EXPECT_EQ(text(), "x");
}

// Dictation types from its own thread: the calls reach the main queue in their order and post
// there, with the world's tagged source.
TEST_F(EventSynthesizerTest, CallsFromAnotherThreadPostOnTheMainQueueInOrder) {
    std::thread typist([this] {
        synthesizer->sendUnicodeString("ab");
        synthesizer->pause(0.01);
        synthesizer->sendUnicodeString("c");
    });
    typist.join();
    EXPECT_TRUE(taps->posted.isEmpty()) << "nothing is posted from the other thread";
    settle();
    EXPECT_EQ(text(), "abc");
    ASSERT_EQ(postedKeyDowns().size(), 3);
    for (const Event& e : postedKeyDowns())
        EXPECT_EQ(e.sourceUserData(), EventSynthesizer::tag);
}

// Taps that cannot post one character yet, as where the key it needs is still on its way to a
// program with an earlier character.
class WaitingTaps : public sim::SimEventTaps {
public:
    using SimEventTaps::SimEventTaps;
    bool readyToPost(const Event& event, std::function<void()> ready) override {
        if (!event.isKeyDown() || event.unicodeString() != blocked) return true;
        ++asked;
        resume = std::move(ready);
        return false;
    }
    QString blocked;
    int asked = 0;
    std::function<void()> resume;
};

// The queue stands still at such a character, whatever time passes, and goes on in its order
// once the taps can post it; what follows is not posted ahead of it.
TEST_F(EventSynthesizerTest, ACharacterTheTapsCannotPostYetHoldsTheQueue) {
    auto waiting = std::make_shared<WaitingTaps>(world);
    waiting->focusedField = field;
    waiting->blocked = "b";
    synthesizer = std::make_unique<EventSynthesizer>(scheduler(), waiting.get());
    QStringList order;
    synthesizer->sendUnicodeString("abc");
    synthesizer->perform([&] { order << "after:" + text(); });
    settle();
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(waiting->posted.size(), 2);
    EXPECT_TRUE(synthesizer->isBusy());
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(waiting->resume);
    waiting->blocked.clear();
    waiting->resume();
    settle();
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(waiting->posted.size(), 6) << "each character once";
    EXPECT_EQ(order, QStringList{"after:abc"});
    EXPECT_EQ(waiting->asked, 1);
    EXPECT_FALSE(synthesizer->isBusy());
    synthesizer.reset();
}

// What is still queued goes with the synthesizer: its pause comes due and posts nothing, and a
// hop from another thread that arrives after it is gone does nothing.
TEST_F(EventSynthesizerTest, WhatIsQueuedGoesWithTheSynthesizer) {
    synthesizer->sendUnicodeString("abc");
    EXPECT_TRUE(synthesizer->isBusy());
    std::thread typist([this] { synthesizer->sendUnicodeString("d"); });
    typist.join();
    ASSERT_EQ(taps->posted.size(), 2);
    synthesizer.reset();
    scheduler().runPending();
    scheduler().advance(1);
    scheduler().runPending();
    EXPECT_EQ(taps->posted.size(), 2);
    EXPECT_EQ(text(), "a");
}

} // namespace
