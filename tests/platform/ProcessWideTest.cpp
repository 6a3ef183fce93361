#include "platform/NotificationCenter.h"
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"

#include <gtest/gtest.h>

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
