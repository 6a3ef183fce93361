#pragma once
// The reasons that currently need the regular activation policy (Dock icon and application menu)
// while the program otherwise runs as an accessory: the settings window and show desktop.
#include <QtGlobal>

namespace tovrika {

struct DockPresence {
    DockPresence() = delete;
    static qint64 count();
    // The first holder switches to the regular policy.
    static void acquire();
    // Never below 0; at 0 the accessory policy comes back (also for a release at 0).
    static void release();
};

} // namespace tovrika
