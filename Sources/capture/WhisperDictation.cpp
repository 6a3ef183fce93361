#include "capture/WhisperDictation.h"
#include "platform/Services.h"

namespace tovrika {

WhisperDictation& WhisperDictation::shared() {
    return platform::processWide<WhisperDictation>();
}

} // namespace tovrika
