#pragma once
// What the clipboard history offers the shell, the event tap and the tray.
#include <QRect>
#include <QtGlobal>
#include <optional>

namespace tovrika {

class ClipboardActions {
public:
    static constexpr const char* providerName = "clipboard";
    virtual ~ClipboardActions() = default;
    virtual void startClipboardHistory() = 0;
    // Pops the history up at the mouse; a picked entry is pasted into the application with that
    // pid, or into the frontmost one.
    virtual void showClipboardPopup(std::optional<qint64> targetPid) = 0;
    // The tray's panel of rich entries above the tray button (`anchor`, global Qt coordinates):
    // the tray button toggles it.
    virtual void toggleClipboardTrayPopup(const QRect& anchor) = 0;
};

} // namespace tovrika
