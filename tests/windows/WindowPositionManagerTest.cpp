#include "windows/WindowPositionManager.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class WindowPositionManagerTest : public SimFixture {};

// Writes only when the stored value is missing or equals the argument.
TEST_F(WindowPositionManagerTest, TileMarginPreference) {
    struct Case {
        std::optional<bool> stored;
        bool disabled;
        bool after;
        bool logged;
    };
    const Case cases[] = {
        {std::nullopt, true, false, true}, {std::nullopt, false, true, true}, {true, true, false, true},
        {false, true, false, false},       {false, false, true, true},        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? int(*c.stored) : -1) << " " << c.disabled);
        world = platform::sim::SimWorld();
        world.install();
        if (c.stored)
            world.defaults->setValue("com.apple.WindowManager", "EnableTiledWindowMargins", *c.stored);
        WindowPositionManager::applyTileMarginPreference(c.disabled);
        EXPECT_EQ(world.defaults->value("com.apple.WindowManager", "EnableTiledWindowMargins"),
                  QVariant(c.after));
        EXPECT_EQ(log().contains("Tovrika: EnableTiledWindowMargins "), c.logged);
    }
}

} // namespace
} // namespace tovrika::test
