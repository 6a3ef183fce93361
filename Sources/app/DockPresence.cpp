#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct Count {
    int value = 0;
};
Count& counter() {
    return platform::processWide<Count>();
}
} // namespace

void DockPresence::take() {
    if (++counter().value == 1)
        platform::service<platform::ApplicationHost>().setActivationPolicy(
            platform::ActivationPolicy::Regular);
}

void DockPresence::drop() {
    if (counter().value == 0) return;
    if (--counter().value == 0)
        platform::service<platform::ApplicationHost>().setActivationPolicy(
            platform::ActivationPolicy::Accessory);
}

int DockPresence::count() {
    return counter().value;
}

} // namespace tovrika
