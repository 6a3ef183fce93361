#pragma once
// Key-layout data from the system's XKB keyboard descriptions (xkb-data) through libxkbcommon.
#include "platform/InputSources.h"

namespace tovrika::platform::linux_backend {

struct XkbKeyLayout {
    XkbKeyLayout() = delete;
    // The layout ("us", "ru") with an optional variant ("intl", "typewriter"), compiled once per
    // process and shared; null when XKB does not know it.
    static std::shared_ptr<const KeyLayout> load(const QString& layout, const QString& variant = {});
    // The evdev key code of a virtual key code, 0 for keys without one.
    static int evdevCode(quint16 virtualKeyCode);
};

} // namespace tovrika::platform::linux_backend
