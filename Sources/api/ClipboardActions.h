#pragma once
// What the clipboard history and paste-to-file offer the other subsystems, one interface per
// caller's need: the delegate, the hotkeys and the tray. `ClipboardProvider` implements them all.
#include <QRect>
#include <QtGlobal>
#include <optional>

namespace tovrika {

class ClipboardActions {
public:
    virtual ~ClipboardActions() = default;
    virtual void startClipboardHistory() = 0;
    // Pops the history up at the mouse; a picked entry is pasted into the application with that
    // pid, or into the frontmost one.
    virtual void showClipboardPopup(std::optional<qint64> targetPid) = 0;
};

class ClipboardHotkeyActions {
public:
    static constexpr const char* providerName = "clipboard";
    virtual ~ClipboardHotkeyActions() = default;
    virtual void showClipboardPopup(std::optional<qint64> targetPid) = 0;
    // Paste-to-file: whether the frontmost application is a file manager.
    virtual bool isFrontmostFileManager() = 0;
    // True when the clipboard holds no file location but an image or a non-empty text.
    virtual bool clipboardHasFileableContent() = 0;
    // Pastes the clipboard's image or text into the frontmost file manager as a file.
    virtual void pasteToFile() = 0;
};

// The tray's panel of rich entries above the tray button (`anchor`, global Qt coordinates): the
// tray button toggles it.
class ClipboardTrayPanel {
public:
    virtual ~ClipboardTrayPanel() = default;
    virtual void toggleClipboardTrayPopup(const QRect& anchor) = 0;
};

} // namespace tovrika
