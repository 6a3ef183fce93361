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

#include <functional>
#include <optional>

namespace tovrika {

using namespace platform::EventFlags;
using K = Settings::Key;

namespace {

constexpr quint64 mainModifiers = Shift | Control | Option | Command;

// Key codes of the table.
enum : quint16 {
    kS = 1,
    kD = 2,
    kV = 9,
    kR = 15,
    k1 = 18,
    k2 = 19,
    k3 = 20,
    k4 = 21,
    kGrave = 50,
    kEscape = 53,
    kLeft = 123,
    kRight = 124,
    kDown = 125,
    kUp = 126,
};

std::optional<SnapPosition> snapPosition(quint16 keyCode) {
    switch (keyCode) {
    case k1:
        return SnapPosition::topLeft;
    case k2:
        return SnapPosition::topRight;
    case k3:
        return SnapPosition::bottomLeft;
    case k4:
        return SnapPosition::bottomRight;
    case kLeft:
        return SnapPosition::left;
    case kRight:
        return SnapPosition::right;
    case kUp:
        return SnapPosition::maximize;
    case kDown:
        return SnapPosition::center;
    default:
        return std::nullopt;
    }
}

// Hotkey actions run on the main queue, never inside the tap's callback.
bool queued(std::function<void()> action) {
    platform::service<platform::Scheduler>().async(std::move(action));
    return true;
}

// Calls `method` on a provider held here; without one, logs once per provider and world.
template <class T, class M, class R, class... P, class... A>
void call(const std::shared_ptr<T>& provider, R (M::*method)(P...), A&&... args) {
    if (provider) {
        ((*provider).*method)(std::forward<A>(args)...);
        return;
    }
    platform::logOnce(QStringLiteral("missing provider: %1").arg(QLatin1String(T::providerName)),
                      QStringLiteral("Tovrika: no %1 provider installed; its requests are dropped")
                          .arg(QLatin1String(T::providerName)));
}

template <class T, class M, class R, class... P, class... A>
R ask(const std::shared_ptr<T>& provider, R (M::*method)(P...), std::type_identity_t<R> fallback,
      A&&... args) {
    return provider ? ((*provider).*method)(std::forward<A>(args)...) : fallback;
}

} // namespace

GlobalHotkeys::GlobalHotkeys(Settings& settings, Providers providers)
    : settings_(settings), providers_(std::move(providers)) {}

bool GlobalHotkeys::handleHotkey(quint16 keyCode, quint64 flags) {
    const quint64 m = flags & mainModifiers;
    const bool cmdCtrlShiftEither = (m & Command) && (m & Control) && !(m & Option);
    const Providers& p = providers_;
    switch (keyCode) {
    case kGrave:
        if (m == (Shift | Control) && settings_.flag(K::dictationEnabled, true))
            return queued([p] { call(p.capture, &CaptureHotkeyActions::toggleLocalDictation); });
        break;
    case kD:
        if (m == Option && settings_.flag(K::showDesktopHotkeyEnabled, true))
            return queued([p] { call(p.taskbar, &TaskbarHotkeyActions::toggleShowDesktop); });
        break;
    case kS:
        if (m == (Shift | Option))
            return queued([p] { call(p.capture, &CaptureHotkeyActions::captureScreenshot); });
        if (cmdCtrlShiftEither)
            return queued([p, &settings = settings_] {
                call(p.desktop, &SleepBlockerToggle::requestSleepBlockerToggle,
                     !settings.flag(K::sleepBlockerEnabled, false));
            });
        break;
    case kEscape:
        if (m == Command) return queued([p] { call(p.startMenu, &StartMenuControl::showAllApps); });
        break;
    case kR:
        if (cmdCtrlShiftEither)
            return queued([p] { call(p.capture, &CaptureHotkeyActions::toggleAudioRecording); });
        break;
    case kV:
        return handleV(m, flags);
    default:
        if (m == (Command | Control))
            if (auto position = snapPosition(keyCode))
                return queued(
                    [p, at = *position] { call(p.windows, &WindowHotkeyActions::snapFocusedWindow, at); });
        break;
    }
    return false;
}

QList<platform::KeyCombination> GlobalHotkeys::hotkeys() const {
    const quint64 cmdCtrl = Command | Control, cmdCtrlShift = Command | Control | Shift;
    // The paste chords too: paste-to-file takes them only where a file manager is in front, which
    // is known only when the key comes, and the platform lets a chord it holds back go on.
    QList<platform::KeyCombination> keys{{kGrave, Shift | Control},
                                         {kD, Option},
                                         {kS, Shift | Option},
                                         {kS, cmdCtrl},
                                         {kS, cmdCtrlShift},
                                         {kEscape, Command},
                                         {kR, cmdCtrl},
                                         {kR, cmdCtrlShift},
                                         {kV, cmdCtrl},
                                         {kV, cmdCtrlShift},
                                         {kV, Shift | Option},
                                         {kV, Command},
                                         {kV, Control},
                                         {kV, Command | Option}};
    for (quint16 key : {k1, k2, k3, k4, kLeft, kRight, kUp, kDown})
        keys.append({key, cmdCtrl});
    return keys;
}

bool GlobalHotkeys::handleV(quint64 m, quint64 flags) {
    const Providers& p = providers_;
    if ((m & Command) && (m & Control) && !(m & Option))
        return queued([p] { call(p.capture, &CaptureHotkeyActions::startAreaScreenVideo); });
    if (m == (Shift | Option))
        return queued([p] { call(p.clipboard, &ClipboardHotkeyActions::showClipboardPopup, std::nullopt); });
    if (wantsFileManagerPaste(m, flags))
        return queued([p] { call(p.clipboard, &ClipboardHotkeyActions::pasteToFile); });
    return false;
}

// Paste-to-file only where a file manager is in front and the clipboard holds something to make a
// file of; anywhere else the keys belong to the application.
bool GlobalHotkeys::wantsFileManagerPaste(quint64 m, quint64 flags) {
    if (!settings_.flag(K::pasteToFileEnabled, true)) return false;
    const bool copyKeys = settings_.flag(K::copyKeysEnabled, true);
    const bool cmdOption = m == (Command | Option);
    const bool pasteChord = !(m & (Shift | Option)) && (((m & Command) && !(m & Control)) ||
                                                        ((m & Control) && !(m & Command) && copyKeys) ||
                                                        ((flags & Fn) && !(m & Command) && copyKeys));
    if (!cmdOption && !pasteChord) return false;
    return ask(providers_.clipboard, &ClipboardHotkeyActions::isFrontmostFileManager, false) &&
           ask(providers_.clipboard, &ClipboardHotkeyActions::clipboardHasFileableContent, false);
}

bool GlobalHotkeys::isTitleBarArea(QPointF topLeft) {
    return ask(providers_.taskbar, &TaskbarHotkeyActions::isTitleBarArea, false, topLeft);
}

bool GlobalHotkeys::handleTitleBarDoubleClick(QPointF topLeft) {
    return ask(providers_.taskbar, &TaskbarHotkeyActions::handleTitleBarDoubleClick, false, topLeft);
}

bool GlobalHotkeys::minimizeHandleMouseDown(QPointF at) {
    return ask(providers_.windows, &WindowHotkeyActions::minimizeHandleMouseDown, false, at);
}

void GlobalHotkeys::closeButtonHandleMouseDown(QPointF at) {
    call(providers_.windows, &WindowHotkeyActions::closeButtonHandleMouseDown, at);
}

void GlobalHotkeys::showMessage(const QString& text) {
    call(providers_.shell, &ShellMessages::showMessage, text);
}

} // namespace tovrika
