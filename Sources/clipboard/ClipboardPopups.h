#pragma once
// The two popups of the clipboard history: the menu of texts at the pointer and the tray panel of
// rich entries with its preview.
#include "clipboard/RichEntry.h"
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

class QMenu;

namespace tovrika {

class ClipboardHistory;

// The clipboard menu at the mouse pointer.
class ClipboardMenu {
public:
    // Without a workspace a pick pastes where the focus is; without taps it only copies.
    ClipboardMenu(ClipboardHistory& history, platform::Scheduler& scheduler, platform::Workspace* workspace,
                  platform::EventTaps* taps, platform::EditActions* edit = nullptr)
        : history_(history), scheduler_(scheduler), workspace_(workspace), taps_(taps), edit_(edit) {}
    // Pops the text history up at the pointer; a pick pastes into `targetPid`, or into the
    // application that is frontmost now.
    void showAtCursor(std::optional<qint64> targetPid);
    // The menu as it would pop up now; the caller owns it.
    QMenu* build();
    // Puts the text on the clipboard, brings the target back and pastes there with Command-V.
    void itemPicked(const QString& text);

private:
    ClipboardHistory& history_;
    platform::Scheduler& scheduler_;
    platform::Workspace* workspace_;
    platform::EventTaps* taps_;
    platform::EditActions* edit_; // null: Command+V pastes
};

class ClipboardTrayPopup {
public:
    // Without a global pointer only clicks in the program's own windows close the panel.
    ClipboardTrayPopup(ClipboardHistory& history, platform::Scheduler& scheduler,
                       platform::GlobalPointer* pointer)
        : history_(history), scheduler_(scheduler), pointer_(pointer) {}
    ~ClipboardTrayPopup();

    // Opens the panel above `anchor` (global coordinates). The caller calls it only while no
    // panel is shown.
    void show(const QRect& anchor);
    void dismiss();
    QWidget* panel() const { return panel_; }
    QWidget* previewPanel() const { return previewPanel_; }
    // Shows the large preview of one entry beside the hovered row (global coordinates).
    void showPreview(const RichEntry& entry, const QRect& rowScreen);
    // A click on a row: closes the popup and puts the entry back on the clipboard.
    void rowClicked(const RichEntry& entry);

private:
    void installClickMonitors();

    ClipboardHistory& history_;
    platform::Scheduler& scheduler_;
    platform::GlobalPointer* pointer_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> previewPanel_;
    std::optional<quint64> pointerMonitor_;
    std::unique_ptr<QObject> localMonitor_;
};

} // namespace tovrika
