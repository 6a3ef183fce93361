#pragma once
// Which backend serves each platform service in this run, and why: one table the composition
// root logs once at start ("WindowServer → x11 → DISPLAY is set"); and the functions that install
// them, so that tests run the services the program runs.
#include "app/AppRole.h"
#include "platform/PlatformServices.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDBusConnection;

namespace tovrika {

// What the start found out; the backends follow from it.
struct BackendFacts {
    bool displaySet = false;      // DISPLAY names an X server
    bool waylandSet = false;      // WAYLAND_DISPLAY is set
    bool windowSystemX11 = false; // the display answered with an EWMH window manager
    bool keyboardX11 = false;     // the display has XInput 2.1 and XTest
    bool qtScreens = false;       // without an X11 window system, Qt still knows the screens
};

struct BackendRow {
    QString service;
    QString backend;
    QString reason;
};

QList<BackendRow> backendTable(const BackendFacts& facts);
// One line per row: "service → backend → reason".
QStringList backendTableLines(const QList<BackendRow>& rows);

// The installed services and what their choice rested on.
struct InstalledPlatform {
    BackendFacts facts;
    platform::PlatformServices services;
    bool accessibilityBus = false; // the bus's elements are installed and wrap the window system's
};

// The services installed in the registry now; throws when one of the references is missing.
platform::PlatformServices installedPlatformServices();

// The one place that chooses the running program's platform backends: the Linux services, the
// window system and keyboard of $DISPLAY, the tray and the sounds. Logs the table once and answers
// the services with what the choice rests on.
InstalledPlatform installPlatformServices(const QString& executablePath);
// Once the role is known: the full suite on X11 reads other programs' elements and focus from the
// accessibility bus that `session` announces. Answers the services as they are now: with the bus,
// the wrapped accessibility service and the elements.
InstalledPlatform installAccessibilityBusFor(AppRole role, const InstalledPlatform& installed,
                                             const QDBusConnection& session);

} // namespace tovrika
