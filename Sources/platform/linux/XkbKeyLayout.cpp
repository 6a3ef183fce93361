#include "platform/linux/XkbKeyLayout.h"
#include "platform/KeyCodes.h"

#include <QHash>
#include <mutex>
#include <xkbcommon/xkbcommon.h>

namespace tovrika::platform::linux_backend {

namespace {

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
    for (auto [vk, evdev] : virtualKeyEvdevCodes()) {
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
    // Static: the system's XKB data does not change while the program runs, so every world may
    // share what was compiled from it.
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
    return evdevCodeForVirtualKey(virtualKeyCode);
}

} // namespace tovrika::platform::linux_backend
