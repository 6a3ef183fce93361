#pragma once
// The reasons that currently need the regular activation policy (Dock icon and application menu)
// while the program otherwise runs as an accessory: the settings window and show desktop.
#include <QtGlobal>

namespace tovrika {

namespace platform {
class ApplicationHost;
}

// The holds are the application host's, so they go with the world it belongs to.
struct DockPresence {
    DockPresence() = delete;
    static qint64 count(const platform::ApplicationHost& host);
    // The first holder switches to the regular policy.
    static void acquire(platform::ApplicationHost& host);
    // Never below 0; at 0 the accessory policy comes back (also for a release at 0).
    static void release(platform::ApplicationHost& host);
};

} // namespace tovrika
