#pragma once
#include <QtGlobal>
#include <optional>

namespace tovrika {

// The clipboard history: polls the pasteboard and pops its menu up at the mouse.
class ClipboardHistory {
public:
    static ClipboardHistory& shared();
    void start() { running_ = true; }
    bool isRunning() const { return running_; }
    // Picking an entry pastes it into the target application (pid), or the frontmost one.
    void showPopupAtCursor(std::optional<qint64>) { ++popups_; }
    int popupsShown() const { return popups_; }

private:
    bool running_ = false;
    int popups_ = 0;
};

} // namespace tovrika
