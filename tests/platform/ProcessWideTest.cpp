#include "platform/NotificationCenter.h"
#include "platform/ObserverList.h"
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace tovrika::platform;

namespace {

struct Counter {
    int value = 0;
    static inline int alive = 0;
    Counter() { ++alive; }
    ~Counter() { --alive; }
};

// Made only through its maker, and it takes another process-wide instance while it is dropped.
struct NeedsMaker {
    explicit NeedsMaker(int v) : value(v) {}
    ~NeedsMaker() { processWide<Counter>().value = -1; }
    int value;
};

} // namespace

TEST(ProcessWide, OneInstanceUntilTheWorldIsReplacedThenAFreshOne) {
    services().clear();
    Counter& first = processWide<Counter>();
    first.value = 5;
    EXPECT_EQ(&processWide<Counter>(), &first);
    EXPECT_EQ(Counter::alive, 1);

    sim::SimWorld world;
    world.install(); // clears the registry, as every test fixture does
    EXPECT_EQ(Counter::alive, 0);
    EXPECT_EQ(processWide<Counter>().value, 0);
    services().clear();
}

TEST(ProcessWide, AMakerBuildsTypesWithoutADefaultConstructorAndHooksMayMakeOthers) {
    services().clear();
    auto make = [] { return std::make_unique<NeedsMaker>(42); };
    EXPECT_EQ(processWide<NeedsMaker>(make).value, 42);
    processWide<NeedsMaker>(make).value = 7;
    EXPECT_EQ(processWide<NeedsMaker>(make).value, 7);
    services().clear();
    EXPECT_EQ(processWide<NeedsMaker>(make).value, 42);
    services().clear();
}

// The fallback centre (used while no world is installed) forgets its observers with the world.
TEST(ProcessWide, TheFallbackNotificationCenterIsFreshAfterAClear) {
    services().clear();
    int calls = 0;
    NotificationCenter::defaultCenter().addObserver("n", [&](const QVariantMap&) { ++calls; });
    NotificationCenter::defaultCenter().post("n");
    EXPECT_EQ(calls, 1);
    services().clear();
    NotificationCenter::defaultCenter().post("n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("n"), 0u);
}

TEST(ProcessWide, AServiceDestructorFindsTheRegistryEmpty) {
    struct Probe {
        bool* sawEmpty = nullptr;
        ~Probe() {
            if (sawEmpty) *sawEmpty = services().find<Probe>() == nullptr;
        }
    };
    bool sawEmpty = false;
    auto probe = std::make_shared<Probe>();
    probe->sawEmpty = &sawEmpty;
    services().install<Probe>(std::move(probe));
    ASSERT_FALSE(sawEmpty);
    services().clear();
    EXPECT_TRUE(sawEmpty);
}

// The observer list behind every observer registry of the platform.
TEST(ObserverListTest, RemovalAndAdditionDuringANotification) {
    ObserverList<std::function<void()>> list;
    std::vector<std::string> calls;
    ObserverToken self = 0, later = 0;
    self = list.add([&] {
        calls.push_back("self");
        list.remove(self); // removes itself while running
    });
    list.add([&] {
        calls.push_back("remover");
        list.remove(later);                          // a later one, not yet called
        list.add([&] { calls.push_back("added"); }); // waits for the next round
    });
    later = list.add([&] { calls.push_back("later"); });
    list.forEach([](const std::function<void()>& f) { f(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover"}));
    calls.clear();
    list.forEach([](const std::function<void()>& f) { f(); });
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
    EXPECT_FALSE(list.remove(self));
    EXPECT_EQ(list.size(), 3u);
}

TEST(ObserverListTest, ObserversAddedAndRemovedFromOtherThreadsWhileNotifying) {
    ObserverList<std::function<void()>> list;
    std::atomic<int> calls{0};
    list.add([&] { ++calls; });
    std::thread churn([&] {
        for (int i = 0; i < 2000; ++i)
            list.remove(list.add([&] { ++calls; }));
    });
    for (int i = 0; i < 2000; ++i)
        list.forEach([](const std::function<void()>& f) { f(); });
    churn.join();
    EXPECT_GE(calls.load(), 2000);
    EXPECT_EQ(list.size(), 1u);
}
