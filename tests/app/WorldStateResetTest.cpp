// The state kept with the installed world starts afresh when a test installs a new world, so no
// test sees another's state.
#include "keyboard/KeyboardFixture.h"
#include "platform/Log.h"
#include "platform/sim/SimServices.h"
#include "support/RunningApp.h"

#include <functional>

namespace tovrika::test {
namespace {

struct Singleton {
    const char* name;
    std::function<void()> use;     // leaves state behind
    std::function<bool()> isFresh; // true for a new instance
};

class WorldStateResetTest : public KeyboardFixture {};

TEST_F(WorldStateResetTest, EachIsFreshAfterTheWorldIsReplaced) {
    const Singleton all[] = {
        // Telling is the only way to ask, so the check itself logs the fact.
        {"logOnce", [] { platform::logOnce("singleton-reset", "singleton-reset"); },
         [] {
             auto* log = dynamic_cast<platform::sim::SimLog*>(platform::services().find<platform::Log>());
             const qsizetype before = log ? log->lines().size() : 0;
             platform::logOnce("singleton-reset", "singleton-reset");
             return log && log->lines().size() > before;
         }},
    };
    for (const Singleton& s : all) {
        ASSERT_TRUE(s.isFresh()) << s.name << " was not fresh to begin with";
        s.use();
        EXPECT_FALSE(s.isFresh()) << s.name << ": the check cannot see its state";
    }
    platform::sim::SimWorld next;
    next.install();
    for (const Singleton& s : all)
        EXPECT_TRUE(s.isFresh()) << s.name << " kept its state into the new world";
}

} // namespace
} // namespace tovrika::test
