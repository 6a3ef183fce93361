#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"

namespace tovrika {

qint64 DockPresence::count(const platform::ApplicationHost& host) {
    return host.regularPolicyHolds();
}

void DockPresence::acquire(platform::ApplicationHost& host) {
    host.holdRegularPolicy();
}

void DockPresence::release(platform::ApplicationHost& host) {
    host.releaseRegularPolicy();
}

} // namespace tovrika
