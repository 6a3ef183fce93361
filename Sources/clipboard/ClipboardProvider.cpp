#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"

namespace tovrika {

void ClipboardProvider::startClipboardHistory() {
    ClipboardHistory::shared().start();
}
void ClipboardProvider::showClipboardPopup(std::optional<qint64> targetPid) {
    ClipboardHistory::shared().showPopupAtCursor(targetPid);
}

} // namespace tovrika
