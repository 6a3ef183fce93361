#include "platform/linux/XkbKeyLayout.h"

#include <QHash>
#include <mutex>
#include <xkbcommon/xkbcommon.h>

namespace tovrika::platform::linux_backend {

namespace {

// Virtual key code -> evdev code, for the keys of an ISO/ANSI keyboard.
constexpr std::pair<quint16, int> kKeys[] = {
    {0, 30},  {1, 31},  {2, 32},  {3, 33},  {4, 35},  {5, 34},  {6, 44},  {7, 45},  {8, 46},   {9, 47},
    {10, 86}, {11, 48}, {12, 16}, {13, 17}, {14, 18}, {15, 19}, {16, 21}, {17, 20}, {18, 2},   {19, 3},
    {20, 4},  {21, 5},  {22, 7},  {23, 6},  {24, 13}, {25, 10}, {26, 8},  {27, 12}, {28, 9},   {29, 11},
    {30, 27}, {31, 24}, {32, 22}, {33, 26}, {34, 23}, {35, 25}, {36, 28}, {37, 38}, {38, 36},  {39, 40},
    {40, 37}, {41, 39}, {42, 43}, {43, 51}, {44, 53}, {45, 49}, {46, 50}, {47, 52}, {48, 15},  {49, 57},
    {50, 41}, {51, 14}, {53, 1},  {65, 83}, {67, 55}, {69, 78}, {75, 98}, {76, 96}, {78, 74},  {81, 117},
    {82, 82}, {83, 79}, {84, 80}, {85, 81}, {86, 75}, {87, 76}, {88, 77}, {89, 71}, {91, 72},  {92, 73},
    {96, 63}, {97, 64}, {98, 65}, {99, 61}, {100, 66}, {101, 67}, {103, 87}, {109, 68}, {111, 88},
    {115, 102}, {116, 104}, {117, 111}, {118, 62}, {119, 107}, {120, 60}, {121, 109}, {122, 59},
    {123, 105}, {124, 106}, {125, 108}, {126, 103},
};

// Printable characters only: control characters (Escape, Backspace, Return...) and keys without
// a character type nothing through the layout.
char32_t printable(xkb_keysym_t sym) {
    const char32_t c = xkb_keysym_to_utf32(sym);
    return (c < 0x20 || c == 0x7F) ? 0 : c;
}

std::shared_ptr<const KeyLayout> compile(const QString& layout, const QString& variant) {
    xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!ctx) return nullptr;
    const QByteArray l = layout.toUtf8(), v = variant.toUtf8();
    xkb_rule_names names{"evdev", "pc105", l.constData(), v.isEmpty() ? nullptr : v.constData(), nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(ctx);
        return nullptr;
    }
    auto out = std::make_shared<KeyLayout>();
    for (auto [vk, evdev] : kKeys) {
        const xkb_keycode_t kc = xkb_keycode_t(evdev + 8);
        const xkb_keysym_t* syms = nullptr;
        char32_t level[2] = {0, 0};
        for (int lv = 0; lv < 2; ++lv) {
            const int n = xkb_keymap_key_get_syms_by_level(keymap, kc, 0, xkb_level_index_t(lv), &syms);
            if (n == 1) level[lv] = printable(syms[0]);
        }
        // A key with one level types the same with Shift (digits on the keypad, Space).
        if (level[1] == 0 && xkb_keymap_num_levels_for_key(keymap, kc, 0) == 1) level[1] = level[0];
        out->set(vk, level[0], level[1]);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(ctx);
    return out;
}

} // namespace

std::shared_ptr<const KeyLayout> XkbKeyLayout::load(const QString& layout, const QString& variant) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const KeyLayout>> cache;
    const QString key = layout + '(' + variant + ')';
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return it.value();
    auto compiled = compile(layout, variant);
    cache.insert(key, compiled);
    return compiled;
}

int XkbKeyLayout::evdevCode(quint16 virtualKeyCode) {
    for (auto [vk, evdev] : kKeys)
        if (vk == virtualKeyCode) return evdev;
    return 0;
}

} // namespace tovrika::platform::linux_backend
