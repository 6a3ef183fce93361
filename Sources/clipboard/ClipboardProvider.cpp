#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"

namespace tovrika {

void ClipboardProvider::startClipboardHistory() {
    ClipboardHistory::shared().start();
}
void ClipboardProvider::showClipboardPopup(std::optional<qint64> targetPid) {
    ClipboardMenu::showAtCursor(targetPid);
}
void ClipboardProvider::toggleClipboardTrayPopup(const QRect& anchor) {
    ClipboardTrayPopup& popup = ClipboardTrayPopup::shared();
    if (popup.panel())
        popup.dismiss();
    else
        popup.show(anchor);
}

} // namespace tovrika
