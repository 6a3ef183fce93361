#include "app/DockPresence.h"
#include "platform/ApplicationHost.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct Counter {
    qint64 count = 0;
};
Counter& counter() {
    return platform::processWide<Counter>();
}
} // namespace

qint64 DockPresence::count() {
    return counter().count;
}

void DockPresence::acquire() {
    if (counter().count++ == 0)
        platform::service<platform::ApplicationHost>().setActivationPolicy(
            platform::ActivationPolicy::Regular);
}

void DockPresence::release() {
    counter().count = std::max<qint64>(0, counter().count - 1);
    if (counter().count == 0)
        platform::service<platform::ApplicationHost>().setActivationPolicy(
            platform::ActivationPolicy::Accessory);
}

} // namespace tovrika
