#pragma once
// The clipboard history's side of its seams (the delegate's, the hotkeys' and the tray's
// interfaces). It owns the history and its two popups; paste to file's messages go to the shell.
#include "api/ClipboardActions.h"
#include "clipboard/ClipboardServices.h"

#include <memory>

namespace tovrika {

class ClipboardHistory;
class ClipboardMenu;
class ClipboardTrayPopup;

class ShellMessages;

class ClipboardProvider : public ClipboardActions, public ClipboardHotkeyActions, public ClipboardTrayPanel {
public:
    ClipboardProvider(ShellMessages& messages, const ClipboardServices& services);
    ~ClipboardProvider() override;

    void startClipboardHistory() override;
    void showClipboardPopup(std::optional<qint64> targetPid) override;
    void toggleClipboardTrayPopup(const QRect& anchor) override;
    bool isFrontmostFileManager() override;
    bool clipboardHasFileableContent() override;
    void pasteToFile() override;

    ClipboardHistory& history() { return *history_; }
    ClipboardMenu& menu() { return *menu_; }
    ClipboardTrayPopup& trayPopup() { return *trayPopup_; }

private:
    std::unique_ptr<ClipboardHistory> history_;
    std::unique_ptr<ClipboardMenu> menu_;
    std::unique_ptr<ClipboardTrayPopup> trayPopup_;
    ShellMessages& messages_;
    ClipboardServices services_;
};

} // namespace tovrika
