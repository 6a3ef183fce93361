#include "clipboard/ClipboardHistory.h"
#include "platform/Services.h"

namespace tovrika {

ClipboardHistory& ClipboardHistory::shared() {
    return platform::processWide<ClipboardHistory>();
}

} // namespace tovrika
