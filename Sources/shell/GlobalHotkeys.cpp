#include "shell/GlobalHotkeys.h"
#include "api/CaptureActions.h"
#include "api/ClipboardActions.h"
#include "api/DesktopActions.h"
#include "api/ShellActions.h"
#include "api/StartMenuControl.h"
#include "api/TaskbarControl.h"
#include "api/WindowActions.h"
#include "app/Settings.h"
#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "shell/HotkeyTable.h"
#include "ui/CodeInput.h"

namespace tovrika {

using namespace platform::EventFlags;

namespace {

constexpr quint64 mainModifiers = Shift | Control | Option | Command;

} // namespace

GlobalHotkeys::GlobalHotkeys(Settings& settings, Providers providers)
    : settings_(settings), providers_(std::move(providers)) {}

bool GlobalHotkeys::handleHotkey(quint16 keyCode, quint64 flags) {
    const HotkeyPress press{providers_, settings_, flags & mainModifiers, flags};
    const Hotkey* row = firedHotkey(keyCode, press);
    if (!row) return false;
    // Actions run on the main queue, never inside the tap's callback.
    platform::service<platform::Scheduler>().async(
        [p = providers_, &settings = settings_, run = row->run, argument = row->argument] {
            run(p, settings, argument);
        });
    return true;
}

QList<platform::KeyCombination> GlobalHotkeys::hotkeys() const {
    QList<platform::KeyCombination> keys;
    for (const Hotkey& row : hotkeyTable())
        for (quint64 mods : row.chords)
            if (row.keyCode && mods) keys.append({row.keyCode, mods});
    return keys;
}

bool GlobalHotkeys::isTitleBarArea(QPointF topLeft) {
    return askProvider(providers_.taskbar, &TaskbarHotkeyActions::isTitleBarArea, false, topLeft);
}

bool GlobalHotkeys::handleTitleBarDoubleClick(QPointF topLeft) {
    return askProvider(providers_.taskbar, &TaskbarHotkeyActions::handleTitleBarDoubleClick, false, topLeft);
}

bool GlobalHotkeys::minimizeHandleMouseDown(QPointF at) {
    return askProvider(providers_.windows, &WindowHotkeyActions::minimizeHandleMouseDown, false, at);
}

void GlobalHotkeys::closeButtonHandleMouseDown(QPointF at) {
    callProvider(providers_.windows, &WindowHotkeyActions::closeButtonHandleMouseDown, at);
}

void GlobalHotkeys::showMessage(const QString& text) {
    callProvider(providers_.shell, &ShellMessages::showMessage, text);
}

bool GlobalHotkeys::focusIsOwnCodeInput() {
    return CodeInput::hasFocus();
}

} // namespace tovrika
