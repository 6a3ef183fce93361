#pragma once
// The clipboard history's side of its seam: the running program installs one as the ClipboardActions.
#include "clipboard/ClipboardActions.h"

namespace tovrika {

class ClipboardProvider : public ClipboardActions {
public:
    void startClipboardHistory() override;
    void showClipboardPopup(std::optional<qint64> targetPid) override;
    void toggleClipboardTrayPopup(const QRect& anchor) override;
};

} // namespace tovrika
