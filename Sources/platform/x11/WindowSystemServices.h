#pragma once
#include <QString>

namespace tovrika::platform::x11 {

// Installs the window-system services of the running program: the X11 backends when the display
// runs an EWMH window manager, the simulated ones otherwise, and the D-Bus desktop services
// (appearance, session power, file manager) either way. Logs one line saying which. Answers
// whether the X11 backends were installed.
bool installWindowSystemServices(const QString& display = {});

} // namespace tovrika::platform::x11
