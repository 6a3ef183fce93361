#include "platform/KeyCodes.h"

#include <gtest/gtest.h>
#include <set>

using namespace tovrika::platform;

TEST(KeyCodes, X11KeyCodesGiveVirtualKeyCodes) {
    struct Case {
        quint32 x11;
        std::optional<quint16> virtualKey;
    };
    const Case cases[] = {
        {10, 18},   // 1
        {60, 47},   // period position
        {59, 43},   // comma position
        {36, 36},   // Return
        {104, 76},  // keypad Enter
        {87, 83},   // keypad 1
        {38, 0},    // a
        {9, 53},    // Escape
        {118, 114}, // Insert
        {0, std::nullopt},
        {7, std::nullopt},   // below the evdev offset
        {255, std::nullopt}, // no key
    };
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyCodeForX11(c.x11), c.virtualKey) << c.x11;
}

// One table serves both directions: every key translates there and back, and no two keys share
// a code.
TEST(KeyCodes, EvdevAndX11TranslationsAreInverse) {
    std::set<int> evdevSeen;
    for (auto [vk, evdev] : virtualKeyEvdevCodes()) {
        EXPECT_TRUE(evdevSeen.insert(evdev).second) << "evdev " << evdev << " twice";
        EXPECT_EQ(evdevCodeForVirtualKey(vk), evdev);
        EXPECT_EQ(virtualKeyCodeForX11(quint32(evdev) + 8), vk);
    }
    EXPECT_EQ(evdevCodeForVirtualKey(52), 0) << "a virtual key with no Linux key";
}
