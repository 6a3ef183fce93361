// State kept with the installed world: made on first use, one per world, gone with it.
#include "platform/WorldState.h"
#include "platform/ApplicationHost.h"
#include "platform/sim/SimWorld.h"

#include <gtest/gtest.h>

using namespace tovrika::platform;

namespace {

struct Tally {
    int value = 0;
    static inline int alive = 0;
    Tally() { ++alive; }
    ~Tally() { --alive; }
};

TEST(WorldState, OnePerWorldAndGoneWhenTheWorldIsReplaced) {
    sim::SimWorld first;
    first.install();
    Tally& tally = worldState<Tally>();
    tally.value = 5;
    EXPECT_EQ(&worldState<Tally>(), &tally);
    EXPECT_EQ(Tally::alive, 1);

    sim::SimWorld second;
    second.install();
    EXPECT_EQ(Tally::alive, 0) << "the old world's state went with it";
    EXPECT_EQ(worldState<Tally>().value, 0);
    services().clear();
    EXPECT_EQ(Tally::alive, 0);
}

// The holds on the regular policy belong to the application host: a new world starts with none.
TEST(RegularPolicyHolds, SwitchOnTheFirstHoldAndBackAtTheLastReleasePerWorld) {
    sim::SimWorld world;
    world.install();
    auto& host = *world.application;
    host.policy = ActivationPolicy::Accessory;
    host.releaseRegularPolicy(); // a release at 0 stays at 0 and restores the accessory policy
    EXPECT_EQ(host.regularPolicyHolds(), 0);
    host.holdRegularPolicy();
    host.holdRegularPolicy();
    EXPECT_EQ(host.regularPolicyHolds(), 2);
    EXPECT_EQ(host.policy, ActivationPolicy::Regular);
    host.releaseRegularPolicy();
    EXPECT_EQ(host.policy, ActivationPolicy::Regular);
    EXPECT_EQ(host.policyChanges,
              (QList<ActivationPolicy>{ActivationPolicy::Accessory, ActivationPolicy::Regular}));

    sim::SimWorld next;
    next.install();
    EXPECT_EQ(next.application->regularPolicyHolds(), 0) << "the earlier world's hold stays there";
    next.application->releaseRegularPolicy();
    EXPECT_EQ(next.application->policy, ActivationPolicy::Accessory);
    services().clear();
}

} // namespace
