#include "clipboard/ClipboardProvider.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/PasteToFile.h"

namespace tovrika {

ClipboardProvider::ClipboardProvider(ShellMessages& messages, const ClipboardServices& services)
    : history_(
          std::make_unique<ClipboardHistory>(services.scheduler, services.defaults, services.pasteboard)),
      menu_(std::make_unique<ClipboardMenu>(*history_, services.scheduler, &services.workspace, services.taps,
                                            services.edit)),
      trayPopup_(std::make_unique<ClipboardTrayPopup>(*history_, services.scheduler, services.pointer)),
      messages_(messages), services_(services) {}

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
    return PasteToFile::isFrontmostFileManager(services_.workspace);
}
bool ClipboardProvider::clipboardHasFileableContent() {
    return PasteToFile::clipboardHasFileableContent(services_.pasteboard);
}
void ClipboardProvider::pasteToFile() {
    // A file manager pastes the staged file on its own paste key; anywhere else (a terminal, an
    // editor) the file's path is pasted as text, on the platform's paste.
    platform::EditActions* textPaste = isFrontmostFileManager() ? nullptr : services_.edit;
    PasteToFile::run(messages_, services_.scheduler, services_.pasteboard, services_.taps, textPaste);
}

} // namespace tovrika
