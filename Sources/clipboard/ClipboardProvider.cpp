#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/PasteToFile.h"

namespace tovrika {

ClipboardProvider::ClipboardProvider(ShellMessages& messages)
    : history_(std::make_unique<ClipboardHistory>()), menu_(std::make_unique<ClipboardMenu>(*history_)),
      trayPopup_(std::make_unique<ClipboardTrayPopup>(*history_)), messages_(messages) {}

// The popup goes before the history it shows.
ClipboardProvider::~ClipboardProvider() {
    trayPopup_.reset();
    menu_.reset();
}

void ClipboardProvider::startClipboardHistory() {
    history_->start();
}
void ClipboardProvider::showClipboardPopup(std::optional<qint64> targetPid) {
    menu_->showAtCursor(targetPid);
}
void ClipboardProvider::toggleClipboardTrayPopup(const QRect& anchor) {
    ClipboardTrayPopup& popup = *trayPopup_;
    if (popup.panel())
        popup.dismiss();
    else
        popup.show(anchor);
}

bool ClipboardProvider::isFrontmostFileManager() {
    return PasteToFile::isFrontmostFileManager();
}
bool ClipboardProvider::clipboardHasFileableContent() {
    return PasteToFile::clipboardHasFileableContent();
}
void ClipboardProvider::pasteToFile() {
    PasteToFile::run(messages_);
}

} // namespace tovrika
