// What the tray's shortcuts and toggles do.
#include "taskbar/TrayShortcuts.h"
#include "api/CalculatorLauncher.h"
#include "api/CaptureActions.h"
#include "api/ClipboardActions.h"
#include "api/DesktopActions.h"
#include "api/ShellActions.h"
#include "api/WindowActions.h"
#include "app/Settings.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/TrayContents.h"

#include <QCoreApplication>

namespace tovrika {
namespace {

// The desktop's own settings program, by its desktop entry; the first one installed.
QString systemSettingsEntry() {
    return taskbar::installedDesktopEntry({"org.gnome.Settings.desktop", "gnome-control-center.desktop",
                                           "systemsettings.desktop", "kde-systemsettings.desktop",
                                           "xfce-settings-manager.desktop", "cinnamon-settings.desktop",
                                           "org.kde.systemsettings.desktop"});
}

QString trayTr(const char* text) {
    return QCoreApplication::translate("TaskbarTray", text);
}

} // namespace

void tellWhyNothingHappened(const TaskbarPeers& peers, const QString& message, const QString& logLine) {
    platform::logOnce(logLine, logLine);
    if (peers.messages) peers.messages->showMessage(message);
}

void TrayShortcuts::clipboard(int index) {
    auto* view = bar_.view();
    if (index < 0 || index >= tray_.items().size() || !view) return;
    const auto rect = view->trayButtonRect(tray_.items()[index].key);
    if (!rect) return;
    if (auto* clipboard = bar_.peers().clipboard) clipboard->toggleClipboardTrayPopup(rect->toAlignedRect());
}

void TrayShortcuts::screenshot() {
    if (auto* capture = bar_.peers().capture) capture->captureScreenshot();
}

void TrayShortcuts::dictation() {
    if (auto* capture = bar_.peers().capture) capture->toggleLocalDictation();
}

void TrayShortcuts::openSystemSettings() {
    const QString entry = systemSettingsEntry();
    if (entry.isEmpty() || !workspace_.openApplication(entry))
        tellWhyNothingHappened(bar_.peers(), trayTr("No settings program of this desktop is installed."),
                               QStringLiteral("Tovrika: no desktop settings program is installed"));
}

void TrayShortcuts::openTrashFolder() {
    // The desktop's trash: the files folder of the user's trash, whether or not it exists yet.
    if (!workspace_.openFile(platform::Paths::trash()))
        tellWhyNothingHappened(bar_.peers(),
                               trayTr("The trash could not be opened: no file manager answered."),
                               QStringLiteral("Tovrika: the trash could not be opened"));
}

void TrayShortcuts::openCalculatorWindow() {
    if (auto* calculator = bar_.peers().calculator) {
        calculator->openOrFocus();
        return;
    }
    platform::log(QStringLiteral("Tovrika: no calculator installed; the tray's calculator does nothing"));
}

void TrayShortcuts::toggleIsolated() {
    auto& s = settings_;
    s.set(!s.flag(Settings::Key::isolatedAppsModeEnabled), Settings::Key::isolatedAppsModeEnabled);
    if (auto* windows = bar_.peers().windowModes)
        windows->setIsolatedAppsMode(s.flag(Settings::Key::isolatedAppsModeEnabled));
    tray_.rebuild();
}

void TrayShortcuts::toggleComposer() {
    auto& s = settings_;
    s.set(!s.flag(Settings::Key::composerPanelEnabled), Settings::Key::composerPanelEnabled);
    if (auto* windows = bar_.peers().windowModes) {
        if (s.flag(Settings::Key::composerPanelEnabled))
            windows->startComposerPanel();
        else
            windows->stopComposerPanel();
    }
    tray_.rebuild();
}

void TrayShortcuts::toggleAutoSwitch() {
    auto& s = settings_;
    s.set(!s.flag(Settings::Key::autoSwitchLayoutEnabled), Settings::Key::autoSwitchLayoutEnabled);
    tray_.rebuild();
}

void TrayShortcuts::toggleSleepBlocker() {
    // The keep-awake feature stores its own flag once the switch is done.
    if (auto* keepAwake = bar_.peers().keepAwake)
        keepAwake->requestSleepBlockerToggle(!settings_.flag(Settings::Key::sleepBlockerEnabled));
    tray_.rebuild();
}

} // namespace tovrika
