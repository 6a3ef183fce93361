#pragma once
// Virtual key codes (the key positions features name keys by) and the Linux codes of the same
// keys: evdev codes, and X11 key codes (evdev + 8), which Qt reports as native scan codes.
#include <QtGlobal>
#include <optional>
#include <span>
#include <utility>

namespace tovrika::platform {

// Every virtual key code that has an evdev code, with that code.
std::span<const std::pair<quint16, int>> virtualKeyEvdevCodes();

// The evdev code of a virtual key code; 0 for keys without one.
int evdevCodeForVirtualKey(quint16 virtualKeyCode);

// The virtual key code of an X11 key code; absent for keys without one.
std::optional<quint16> virtualKeyCodeForX11(quint32 x11KeyCode);

} // namespace tovrika::platform
