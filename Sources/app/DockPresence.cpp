#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"

namespace tovrika {

// The holds are the application host's, so they go with the world it belongs to.
qint64 DockPresence::count() {
    return platform::service<platform::ApplicationHost>().regularPolicyHolds();
}

void DockPresence::acquire() {
    platform::service<platform::ApplicationHost>().holdRegularPolicy();
}

void DockPresence::release() {
    platform::service<platform::ApplicationHost>().releaseRegularPolicy();
}

} // namespace tovrika
