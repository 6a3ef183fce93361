// State kept with the installed world: made on first use, one per world, gone with it.
#include "platform/WorldState.h"
#include "platform/ApplicationHost.h"
#include "platform/sim/SimWorld.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// A process that ends from inside its loop (exit() when its display went away) leaves the services
// it still has to the system: their destructors would reach libraries exit has already torn down.
// A fresh copy of this test program installs a service that says when it is destroyed, and ends
// with exit().
TEST(WorldState, ServicesLeftInstalledAtExitAreNotDestroyed) {
    constexpr const char* witnessVariable = "TOVRIKA_TEST_EXIT_WITNESS_FD";
    if (const char* fd = std::getenv(witnessVariable)) {
        struct Witness {
            explicit Witness(int fd) : fd_(fd) {}
            ~Witness() { (void)!::write(fd_, "destroyed", 9); }
            int fd_;
        };
        install(std::make_shared<Witness>(std::atoi(fd)));
        std::exit(0);
    }
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ::setenv(witnessVariable, std::to_string(pipeEnds[1]).c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        const char* argv[] = {"/proc/self/exe",
                              "--gtest_filter=WorldState.ServicesLeftInstalledAtExitAreNotDestroyed",
                              nullptr};
        ::execv(argv[0], const_cast<char**>(argv));
        ::_exit(127);
    }
    ::unsetenv(witnessVariable);
    ::close(pipeEnds[1]);
    ASSERT_GT(child, 0);
    char said[16] = {};
    const ssize_t n = ::read(pipeEnds[0], said, sizeof said); // 0 once the child has ended
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(n, 0) << "a service was destroyed at exit: " << said;
}
