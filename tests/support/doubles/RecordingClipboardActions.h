#pragma once
#include "api/ClipboardActions.h"
#include "support/doubles/CallLog.h"

namespace tovrika::test {

class RecordingClipboardActions : public ClipboardActions,
                                  public ClipboardHotkeyActions,
                                  public ClipboardTrayPanel,
                                  public Recorder {
public:
    explicit RecordingClipboardActions(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    TOVRIKA_RECORD(startClipboardHistory)
    void showClipboardPopup(std::optional<qint64> pid) override {
        record(pid ? QStringLiteral("showClipboardPopup(%1)").arg(*pid)
                   : QStringLiteral("showClipboardPopup(none)"));
    }
    void toggleClipboardTrayPopup(const QRect& anchor) override {
        record(QStringLiteral("toggleClipboardTrayPopup(%1,%2)").arg(anchor.x()).arg(anchor.y()));
    }
    bool isFrontmostFileManager() override { return fileManager; }
    bool clipboardHasFileableContent() override { return fileable; }
    TOVRIKA_RECORD(pasteToFile)

    bool fileManager = false;
    bool fileable = false;
};

} // namespace tovrika::test
