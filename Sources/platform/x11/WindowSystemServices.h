#pragma once
#include <QDBusConnection>
#include <QString>

namespace tovrika::platform::x11 {

// Installs the window-system services of the running program: the X11 backends when the display
// runs an EWMH window manager, the simulated ones otherwise, and the D-Bus desktop services
// (appearance, session power, file manager) either way. Logs one line saying which. Answers
// whether the X11 backends were installed.
bool installWindowSystemServices(const QString& display = {});

// Adds the accessibility bus that `session` announces: the elements inside other programs' windows
// (`UiElements`) and the focused element's answer to the installed `Accessibility`. Asks the
// session's programs to export their elements. Logs one line; answers whether the bus was found
// (without it the window-system answers stay).
bool installAccessibilityBus(const QDBusConnection& session);

} // namespace tovrika::platform::x11
