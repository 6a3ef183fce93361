#include "clipboard/ClipboardHistory.h"

namespace tovrika {

ClipboardHistory& ClipboardHistory::shared() {
    static ClipboardHistory history;
    return history;
}

} // namespace tovrika
