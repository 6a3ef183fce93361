// When PRIMARY counts as the selection the user means: what left it since it was taken, on the
// server's wrapping clock, and when a selection a key makes is still to come.
#include "platform/x11/SelectionTimes.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tovrika::platform::x11;

namespace {

TEST(SelectionTimesTest, AKeyOrAPressAfterTheSelectionLeavesIt) {
    struct Case {
        std::string name;
        std::function<void(SelectionTimes&)> happened;
        std::optional<quint32> ownedSince;
        bool left;
    };
    constexpr quint32 nearWrap = 0xFFFFFF00u;
    const std::vector<Case> cases = {
        {"nothing done yet", [](SelectionTimes&) {}, 1000, false},
        {"nothing done, owner silent", [](SelectionTimes&) {}, std::nullopt, false},
        {"key before", [](SelectionTimes& t) { t.typed(900); }, 1000, false},
        {"key while it was taken", [](SelectionTimes& t) { t.typed(1000); }, 1000, false},
        {"key after", [](SelectionTimes& t) { t.typed(1001); }, 1000, true},
        {"click after", [](SelectionTimes& t) { t.pressed(1500); }, 1000, true},
        {"click that made it", [](SelectionTimes& t) { t.pressed(1000); }, 1000, false},
        {"click before, key after", [](SelectionTimes& t) { t.pressed(900), t.typed(1200); }, 1000, true},
        {"key after, then an older press read late", [](SelectionTimes& t) { t.typed(1200), t.pressed(900); },
         1000, true},
        {"key after, owner silent", [](SelectionTimes& t) { t.typed(1200); }, std::nullopt, true},
        {"taken before the clock wrapped, key after it", [](SelectionTimes& t) { t.typed(0x20); }, nearWrap,
         true},
        {"key before the clock wrapped, taken after it", [](SelectionTimes& t) { t.pressed(nearWrap); }, 0x20,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionTimes times;
        c.happened(times);
        EXPECT_EQ(times.left(c.ownedSince), c.left);
    }
}

TEST(SelectionTimesTest, ASelectionIsDueAfterASelectingKeyUntilTheOwnerChanges) {
    SelectionTimes times;
    EXPECT_FALSE(times.ownerDue(5000, 1000));
    times.selectingKey(5000);
    EXPECT_TRUE(times.ownerDue(5000, 1000));
    EXPECT_TRUE(times.ownerDue(5999, 1000));
    // Long enough for any program: the key made no selection.
    EXPECT_FALSE(times.ownerDue(6000, 1000));
    times.ownerChanged();
    EXPECT_FALSE(times.ownerDue(5100, 1000));
    // The next key makes one due again.
    times.selectingKey(7000);
    EXPECT_TRUE(times.ownerDue(7010, 1000));
    // Typing and clicks are no owner change.
    times.typed(10), times.pressed(20);
    EXPECT_TRUE(times.ownerDue(7020, 1000));
}

} // namespace
