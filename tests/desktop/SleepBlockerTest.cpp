// Keep-awake requests and lid transitions on the simulated power service and virtual clock.
#include "desktop/SleepBlocker.h"
#include "app/Settings.h"
#include "desktop/LidStateMonitor.h"
#include "platform/sim/SimPowerManagement.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

using K = Settings::Key;

class SleepBlockerTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::PowerManagement>(power);
        blocker = std::make_unique<SleepBlocker>(
            settings,
            [this](std::function<void(bool)> answer) {
                ++prompts;
                answer(acceptRisk);
            },
            *world.scheduler, power.get(), world.notifications.get());
    }
    bool flag(K key) { return settings.flag(key, false); }
    // Requests and records the completion.
    void request(bool on) {
        blocker->requestToggle(on, [this](bool ok) { results << ok; });
    }

    std::shared_ptr<platform::sim::SimPowerManagement> power =
        std::make_shared<platform::sim::SimPowerManagement>();
    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<SleepBlocker> blocker;
    bool acceptRisk = true;
    int prompts = 0;
    QList<bool> results;
};

TEST_F(SleepBlockerTest, FirstSwitchOnAsksOnceThenTakesTheLock) {
    request(true);
    EXPECT_EQ(prompts, 0); // the warning comes on the main queue
    scheduler().runPending();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(flag(K::sleepBlockerRiskAccepted));
    ASSERT_EQ(power->requests.size(), 1);
    EXPECT_EQ(power->requests[0].why, "Tovrika: keep system awake (lid close)");
    EXPECT_FALSE(flag(K::sleepBlockerEnabled)); // not before the lock is granted
    power->answer(true);
    EXPECT_EQ(results, QList<bool>{true});
    EXPECT_TRUE(flag(K::sleepBlockerEnabled));
    EXPECT_TRUE(blocker->isDisableSleepOnBatteryActive());

    request(false);
    scheduler().runPending();
    EXPECT_FALSE(power->lidSleepInhibited());
    EXPECT_FALSE(flag(K::sleepBlockerEnabled));
    request(true);
    scheduler().runPending();
    EXPECT_EQ(prompts, 1); // accepted once, never asked again
    power->answer(true);
    EXPECT_EQ(results, (QList<bool>{true, true, true}));
}

TEST_F(SleepBlockerTest, DeclinedWarningOrRefusedLockChangesNothing) {
    acceptRisk = false;
    int changes = 0;
    world.notifications->addObserver(Settings::changedNotification, [&](const auto&) { ++changes; });
    request(true);
    scheduler().runPending();
    EXPECT_EQ(results, QList<bool>{false});
    EXPECT_GE(changes, 1); // menus redraw the unchanged state
    EXPECT_TRUE(power->requests.isEmpty());
    EXPECT_FALSE(flag(K::sleepBlockerRiskAccepted));

    acceptRisk = true;
    request(true);
    scheduler().runPending();
    power->answer(false, "Access denied");
    EXPECT_EQ(results, (QList<bool>{false, false}));
    EXPECT_FALSE(flag(K::sleepBlockerEnabled));
    EXPECT_TRUE(log().lines().contains("Tovrika SleepBlocker: inhibitor lock refused: Access denied"));
    EXPECT_FALSE(blocker->isRequestInFlight());
}

TEST_F(SleepBlockerTest, RequestWhileOneIsInFlightIsIgnored) {
    settings.set(true, K::sleepBlockerRiskAccepted);
    request(true);
    EXPECT_TRUE(blocker->isRequestInFlight());
    request(false); // a quick second toggle
    scheduler().runPending();
    EXPECT_EQ(results, QList<bool>{false});
    ASSERT_EQ(power->requests.size(), 1);
    power->answer(true);
    EXPECT_EQ(results, (QList<bool>{false, true}));
    // The flag and the system agree.
    EXPECT_TRUE(flag(K::sleepBlockerEnabled));
    EXPECT_TRUE(power->lidSleepInhibited());
    request(false);
    scheduler().runPending();
    EXPECT_FALSE(power->lidSleepInhibited());
}

TEST_F(SleepBlockerTest, PowerSourceAssertionAndDisplay) {
    struct Case {
        std::optional<bool> battery;
        std::optional<QString> source;
    };
    for (const Case& c :
         {Case{true, "Battery Power"}, Case{false, "AC Power"}, Case{std::nullopt, std::nullopt}}) {
        power->battery = c.battery;
        EXPECT_EQ(blocker->currentPowerSource(), c.source);
    }
    blocker->setAssertion(true);
    blocker->setAssertion(true); // one lock, not two
    EXPECT_EQ(power->requests.size(), 1);
    power->answer(true);
    blocker->setAssertion(true);
    EXPECT_TRUE(power->requests.isEmpty());
    blocker->setAssertion(false);
    blocker->setAssertion(false);
    EXPECT_FALSE(blocker->assertionHeld());
    blocker->sleepDisplayNow();
    EXPECT_EQ(power->displayOffs, 1);
}

TEST_F(SleepBlockerTest, LidTransitions) {
    LidStateMonitor monitor{power.get()};
    int closes = 0;
    monitor.onLidClose = [&] { ++closes; };
    monitor.start();
    EXPECT_EQ(log().lines().last(), "Tovrika LidStateMonitor: started, initial closed=false");
    struct Step {
        std::optional<bool> lid;
        int closes;
        QString logged; // empty: nothing
    };
    const Step steps[] = {
        {true, 1, "Tovrika lid: closed"},       {true, 1, ""}, // a repeated message with the same state
        {std::nullopt, 1, "Tovrika lid: open"}, {true, 2, "Tovrika lid: closed"},
        {false, 2, "Tovrika lid: open"},
    };
    for (const Step& s : steps) {
        const auto before = log().lines().size();
        power->lid = s.lid;
        power->changed();
        EXPECT_EQ(closes, s.closes);
        if (s.logged.isEmpty())
            EXPECT_EQ(log().lines().size(), before);
        else
            EXPECT_EQ(log().lines().last(), s.logged);
    }
}

} // namespace
} // namespace tovrika::test
