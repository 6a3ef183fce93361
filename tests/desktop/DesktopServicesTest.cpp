#include "app/Settings.h"
#include "desktop/TrackpadScrollDirection.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class DesktopServicesTest : public SimFixture {};

TEST_F(DesktopServicesTest, NaturalScrollingWritesEveryTimeAndPostsEveryTime) {
    struct Step {
        bool inverted;
        bool stored;
    };
    // The same value again is written and announced again (the user may have changed it between).
    const Step steps[] = {{false, true}, {false, true}, {true, false}, {false, true}};
    Settings settings{*world.defaults, *world.notifications};
    TrackpadScrollDirection direction(settings, *world.defaults, *world.distributed, nullptr,
                                      world.notifications.get());
    int posted = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(direction.setInverted(s.inverted));
        EXPECT_EQ(world.defaults->value("NSGlobalDomain", "com.apple.swipescrolldirection"),
                  QVariant(s.stored));
        ASSERT_EQ(world.distributed->posted.size(), ++posted);
        EXPECT_EQ(world.distributed->posted.last().name, "SwipeScrollDirectionDidChangeNotification");
    }
}

} // namespace
} // namespace tovrika::test
