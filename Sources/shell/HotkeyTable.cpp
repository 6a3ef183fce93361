#include "shell/HotkeyTable.h"
#include "api/CaptureActions.h"
#include "api/ClipboardActions.h"
#include "api/DesktopActions.h"
#include "api/ShellActions.h"
#include "api/StartMenuControl.h"
#include "api/TaskbarControl.h"
#include "api/WindowActions.h"
#include "platform/Event.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

using namespace platform::EventFlags;
using K = Settings::Key;
using P = const HotkeyProviders&;
using S = const Settings&;

constexpr quint64 cmdCtrl = Command | Control, cmdCtrlShift = Command | Control | Shift;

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

// Super+Alt+V pastes as a file in any application. The ordinary paste chords do so only where a
// file manager is in front and the clipboard holds something to make a file of; anywhere else they
// belong to the application. The paste chords are grabbed for it, and the platform lets a chord it
// holds back go on.
bool fileManagerPaste(const HotkeyPress& press) {
    const quint64 m = press.modifiers;
    const bool copyKeys = press.settings.flag(K::copyKeysEnabled);
    if (m == (Command | Option)) return true;
    const bool pasteChord = !(m & (Shift | Option)) && (((m & Command) && !(m & Control)) ||
                                                        ((m & Control) && !(m & Command) && copyKeys) ||
                                                        ((press.flags & Fn) && !(m & Command) && copyKeys));
    if (!pasteChord) return false;
    const auto& clipboard = press.providers.clipboard;
    return askProvider(clipboard, &ClipboardHotkeyActions::isFrontmostFileManager, false) &&
           askProvider(clipboard, &ClipboardHotkeyActions::clipboardHasFileableContent, false);
}

void dictation(P p, S, int) {
    callProvider(p.capture, &CaptureHotkeyActions::toggleLocalDictation);
}
void showDesktop(P p, S, int) {
    callProvider(p.taskbar, &TaskbarHotkeyActions::toggleShowDesktop);
}
void screenshot(P p, S, int) {
    callProvider(p.capture, &CaptureHotkeyActions::captureScreenshot);
}
void keepAwake(P p, S settings, int) {
    callProvider(p.desktop, &SleepBlockerToggle::requestSleepBlockerToggle,
                 !settings.flag(K::sleepBlockerEnabled));
}
void allApps(P p, S, int) {
    callProvider(p.startMenu, &StartMenuControl::showAllApps);
}
void audio(P p, S, int) {
    callProvider(p.capture, &CaptureHotkeyActions::toggleAudioRecording);
}
void areaVideo(P p, S, int) {
    callProvider(p.capture, &CaptureHotkeyActions::startAreaScreenVideo);
}
void clipboardPopup(P p, S, int) {
    callProvider(p.clipboard, &ClipboardHotkeyActions::showClipboardPopup, std::nullopt);
}
void pasteToFile(P p, S, int) {
    callProvider(p.clipboard, &ClipboardHotkeyActions::pasteToFile);
}
void snap(P p, S, int position) {
    callProvider(p.windows, &WindowHotkeyActions::snapFocusedWindow, SnapPosition(position));
}

constexpr quint8 full = fullSuite;

// The rows of a menu line come in the menu's order.
const std::array kHotkeys{
    Hotkey{.menuText = QT_TRANSLATE_NOOP("SwitcherAppDelegate", "Super+Shift → switch language"),
           .menuEditions = switcherEdition},
    Hotkey{.menuText =
               QT_TRANSLATE_NOOP("SwitcherAppDelegate",
                                 "Super+\\ or Super+ё — convert selection / word (even after space) / undo"),
           .menuEditions = bothEditions},
    Hotkey{.menuText = QT_TRANSLATE_NOOP("AppDelegate", "/команда — auto-translate slash command to English"),
           .menuEditions = full},
    Hotkey{.keyCode = kS,
           .chords = {Shift | Option},
           .run = screenshot,
           .menuText = QT_TRANSLATE_NOOP("AppDelegate", "Alt+Shift+S — area screenshot to clipboard"),
           .menuEditions = full},
    Hotkey{.keyCode = kV,
           .chords = {cmdCtrl, cmdCtrlShift},
           .run = areaVideo,
           .menuText = QT_TRANSLATE_NOOP("AppDelegate", "Ctrl+Super+V — record screen region video"),
           .menuEditions = full},
    Hotkey{.keyCode = kR,
           .chords = {cmdCtrl, cmdCtrlShift},
           .run = audio,
           .menuText = QT_TRANSLATE_NOOP("AppDelegate", "Ctrl+Super+R — toggle audio recording"),
           .menuEditions = full},
    Hotkey{.menuText = QT_TRANSLATE_NOOP("SwitcherAppDelegate", "Double-tap Shift — toggle auto-switch"),
           .menuEditions = bothEditions},
    Hotkey{.keyCode = kS,
           .chords = {cmdCtrl, cmdCtrlShift},
           .run = keepAwake,
           .menuText = QT_TRANSLATE_NOOP("AppDelegate", "Ctrl+Super+S — toggle keep-awake"),
           .menuEditions = full},
    Hotkey{.keyCode = kLeft,
           .chords = {cmdCtrl},
           .run = snap,
           .argument = int(SnapPosition::left),
           .menuText = QT_TRANSLATE_NOOP(
               "AppDelegate", "Ctrl+Super+← / → / ↑ / ↓ — snap window: left / right / max / centre"),
           .menuEditions = full},
    Hotkey{.keyCode = kRight, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::right)},
    Hotkey{.keyCode = kUp, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::maximize)},
    Hotkey{.keyCode = kDown, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::center)},
    Hotkey{.keyCode = k1,
           .chords = {cmdCtrl},
           .run = snap,
           .argument = int(SnapPosition::topLeft),
           .menuText = QT_TRANSLATE_NOOP("AppDelegate",
                                         "Ctrl+Super+1 / 2 / 3 / 4 — snap window: TL / TR / BL / BR quarter"),
           .menuEditions = full},
    Hotkey{.keyCode = k2, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::topRight)},
    Hotkey{.keyCode = k3, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::bottomLeft)},
    Hotkey{.keyCode = k4, .chords = {cmdCtrl}, .run = snap, .argument = int(SnapPosition::bottomRight)},
    Hotkey{.keyCode = kV,
           .chords = {Command, Control, Command | Option},
           .enabledBy = K::pasteToFileEnabled,
           .accepts = fileManagerPaste,
           .run = pasteToFile,
           .menuText = QT_TRANSLATE_NOOP("AppDelegate",
                                         "Super+V / Alt+Super+V — paste clipboard as file in file manager"),
           .menuEditions = full},
    Hotkey{
        .keyCode = kGrave, .chords = {Shift | Control}, .enabledBy = K::dictationEnabled, .run = dictation},
    Hotkey{.keyCode = kD, .chords = {Option}, .enabledBy = K::showDesktopHotkeyEnabled, .run = showDesktop},
    Hotkey{.keyCode = kEscape, .chords = {Command}, .run = allApps},
    Hotkey{.keyCode = kV, .chords = {Shift | Option}, .run = clipboardPopup},
};

bool fires(const Hotkey& row, const HotkeyPress& press) {
    if (row.accepts) {
        if (row.enabledBy && !press.settings.flag(*row.enabledBy)) return false;
        return row.accepts(press);
    }
    bool chord = false;
    for (quint64 mods : row.chords)
        chord = chord || (mods && mods == press.modifiers);
    return chord && (!row.enabledBy || press.settings.flag(*row.enabledBy));
}

} // namespace

std::span<const Hotkey> hotkeyTable() {
    return kHotkeys;
}

const Hotkey* firedHotkey(quint16 keyCode, const HotkeyPress& press) {
    for (const Hotkey& row : kHotkeys)
        if (row.run && row.keyCode == keyCode && fires(row, press)) return &row;
    return nullptr;
}

} // namespace tovrika
