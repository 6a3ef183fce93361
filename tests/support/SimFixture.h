#pragma once
// A fixture with a fresh simulated world and a virtual scheduler for every test.
#include "platform/Services.h"
#include "platform/sim/SimWorld.h"
#include <gtest/gtest.h>

namespace tovrika::test {

class SimFixture : public ::testing::Test {
protected:
    void SetUp() override { world.install(); }
    void TearDown() override { platform::services().clear(); }

    platform::sim::VirtualScheduler& scheduler() { return *world.scheduler; }
    platform::sim::SimLog& log() { return *world.log; }

    platform::sim::SimWorld world;
};

} // namespace tovrika::test
