#pragma once
// The clipboard history's side of its seam: the running program installs one as the ClipboardActions.
// It owns the history and its two popups.
#include "api/ClipboardActions.h"

#include <memory>

namespace tovrika {

class ClipboardHistory;
class ClipboardMenu;
class ClipboardTrayPopup;

class ClipboardProvider : public ClipboardActions {
public:
    ClipboardProvider();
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
};

} // namespace tovrika
