#include "app/LoginItemManager.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"

namespace tovrika {

bool LoginItemManager::setEnabled(platform::LoginItems& items, bool enabled) {
    using Status = platform::LoginItems::Status;
    const bool registered = items.status() == Status::enabled;
    QString error;
    if (enabled && !registered)
        error = items.registerMainApp();
    else if (!enabled && registered)
        error = items.unregisterMainApp();
    if (!error.isEmpty()) platform::log("Tovrika: failed to update login item: " + error);
    return items.status() == Status::enabled;
}

} // namespace tovrika
