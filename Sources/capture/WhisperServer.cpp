#include "capture/WhisperServer.h"

namespace tovrika {

WhisperServer& WhisperServer::shared() {
    static WhisperServer server;
    return server;
}

} // namespace tovrika
