#include "capture/WhisperServer.h"
#include "platform/Services.h"

namespace tovrika {

WhisperServer& WhisperServer::shared() {
    return platform::processWide<WhisperServer>();
}

} // namespace tovrika
