#include "shell/FeatureSwitches.h"
#include "api/CaptureActions.h"
#include "api/DesktopActions.h"
#include "api/TaskbarControl.h"
#include "api/WindowActions.h"

#include <QCoreApplication>
#include <array>

namespace tovrika {
namespace {

using K = Settings::Key;
using T = const SwitchTargets&;

void folderPeek(T t, bool on) {
    if (on)
        t.desktop->startFolderPeek();
    else
        t.desktop->stopFolderPeek();
}

void desktopFolderIcons(T t, bool on) {
    if (on)
        t.desktop->startDesktopFolderIcons();
    else
        t.desktop->stopDesktopFolderIcons();
}

// Positions are watched while either snapping or restoring wants them.
void windowPositionRule(T t, bool) {
    const bool snap = t.settings.flag(K::autoSnapMouseDragEnabled);
    if (snap || t.settings.flag(K::restoreWindowPositionsEnabled))
        t.windows->startWindowPositions();
    else
        t.windows->stopWindowPositions();
    t.windows->applyTileMarginPreference(snap);
}

// With the taskbar off at launch, give back only what the suite itself changed: a user who never
// had the taskbar keeps their own Dock and menu-bar clock.
void taskbarAtLaunch(T t, bool on) {
    if (on) {
        t.taskbar->startTaskbar();
        return;
    }
    if (t.taskbar->menuBarClockHidden()) t.taskbar->setSystemMenuBarClockHidden(false);
    t.taskbar->teardownTaskbar(t.taskbar->dockAdjusted());
}

void taskbarChanged(T t, bool on) {
    if (on) {
        t.taskbar->startTaskbar();
        return;
    }
    t.taskbar->setSystemMenuBarClockHidden(false);
    t.taskbar->teardownTaskbar(true);
}

void dockHiddenLocked(T t, bool on) {
    if (on)
        t.taskbar->lockDock();
    else
        t.taskbar->unlockDock();
}

void isolatedApps(T t, bool on) {
    t.windows->setIsolatedAppsMode(on);
}

void composerPanel(T t, bool on) {
    if (on)
        t.windows->startComposerPanel();
    else
        t.windows->stopComposerPanel();
}

// The speech helper is ended after a quiet while; dictation starts it again when asked.
void dictationAtLaunch(T t, bool on) {
    if (on) t.capture->scheduleSpeechIdleShutdown();
}

// Keep-awake asks the user to accept the risk first, and stores their answer itself.
void sleepBlocker(T t, bool on) {
    t.desktop->requestSleepBlockerToggle(on);
}

void vpnTray(T t, bool on) {
    if (on) t.taskbar->postVpnTrayQuery();
}

void startLogo(T t, bool) {
    t.taskbar->refreshStartButtonIcon();
}

void stageStrip(T t, bool) {
    if (t.settings.flag(K::taskbarEnabled)) t.taskbar->ensureDockOutOfTheWay();
}

void layoutFlag(T t, bool) {
    if (t.statusIconChanged) t.statusIconChanged();
}

// Rows with a launch action start in this order.
const std::array kRows{
    FeatureSwitch{.key = K::autoSwitchLayoutEnabled,
                  .autoEnabled = true,
                  .menuTitle = QT_TRANSLATE_NOOP("SwitcherAppDelegate", "Keyboard auto-switch"),
                  .menuName = "toggleAutoSwitch",
                  .menuEditions = bothEditions,
                  .menuOnMessage = QT_TRANSLATE_NOOP("AppDelegate", "Auto-switch ON"),
                  .menuOffMessage = QT_TRANSLATE_NOOP("AppDelegate", "Auto-switch OFF")},
    FeatureSwitch{.key = K::languageSwitchEnabled,
                  .autoEnabled = true,
                  .menuTitle = QT_TRANSLATE_NOOP("SwitcherAppDelegate", "Super+Shift → switch language"),
                  .menuName = "toggleLanguageSwitch",
                  .menuEditions = switcherEdition},
    FeatureSwitch{.key = K::copyKeysEnabled, .autoEnabled = true},
    FeatureSwitch{
        .key = K::folderPeekEnabled, .atLaunch = folderPeek, .onChange = folderPeek, .autoEnabled = true},
    FeatureSwitch{.key = K::desktopFolderIconsEnabled,
                  .atLaunch = desktopFolderIcons,
                  .onChange = desktopFolderIcons,
                  .autoEnabled = true},
    FeatureSwitch{.key = K::autoSnapMouseDragEnabled,
                  .atLaunch = windowPositionRule,
                  .onChange = windowPositionRule,
                  .autoEnabled = true},
    // At launch the position rule runs once, from the snapping row.
    FeatureSwitch{.key = K::restoreWindowPositionsEnabled, .onChange = windowPositionRule},
    FeatureSwitch{.key = K::taskbarEnabled, .atLaunch = taskbarAtLaunch, .onChange = taskbarChanged},
    FeatureSwitch{.key = K::isolatedAppsModeEnabled, .atLaunch = isolatedApps, .onChange = isolatedApps},
    FeatureSwitch{.key = K::composerPanelEnabled, .atLaunch = composerPanel, .onChange = composerPanel},
    FeatureSwitch{.key = K::dictationEnabled, .atLaunch = dictationAtLaunch},
    FeatureSwitch{.key = K::sleepBlockerEnabled, .onChange = sleepBlocker, .featureStores = true},
    FeatureSwitch{.key = K::dockHiddenLockedEnabled, .onChange = dockHiddenLocked},
    FeatureSwitch{.key = K::dirazireZadidurTrayEnabled, .onChange = vpnTray},
    FeatureSwitch{.key = K::startAppleLogoEnabled, .onChange = startLogo},
    FeatureSwitch{.key = K::stageStripOnRightEnabled, .onChange = stageStrip},
    FeatureSwitch{.key = K::showLayoutFlagEnabled, .onChange = layoutFlag},
};

} // namespace

std::span<const FeatureSwitch> featureSwitches() {
    return kRows;
}

const FeatureSwitch* findFeatureSwitchActions(Settings::Key key) {
    for (const FeatureSwitch& row : kRows)
        if (row.key == key) return &row;
    return nullptr;
}

std::optional<Settings::Key> editionSwitch(const QString& rawKey, Edition edition) {
    const auto key = Settings::keyFromRaw(rawKey);
    if (!key) return std::nullopt;
    const FeatureSwitchInfo* info = findFeatureSwitch(*key);
    if (!info || !(info->editions & edition)) return std::nullopt;
    return key;
}

void startSwitchedFeatures(const SwitchTargets& targets) {
    for (const FeatureSwitch& row : kRows)
        if (row.atLaunch) row.atLaunch(targets, targets.settings.flag(row.key));
}

bool applySwitch(const SwitchTargets& targets, Edition edition, const QString& rawKey, bool value) {
    const auto key = editionSwitch(rawKey, edition);
    if (!key) return false;
    const FeatureSwitch* row = findFeatureSwitchActions(*key);
    if (row && row->featureStores) {
        row->onChange(targets, value);
        return true;
    }
    targets.settings.set(value, *key);
    if (row && row->onChange) row->onChange(targets, targets.settings.flag(*key));
    return true;
}

void autoEnableSwitches(Settings& settings, Edition edition) {
    if (!settings.flag(K::autoEnableOnLaunch)) return;
    for (const FeatureSwitch& row : kRows) {
        const FeatureSwitchInfo* info = findFeatureSwitch(row.key);
        if (row.autoEnabled && info && (info->editions & edition)) settings.set(true, row.key);
    }
}

} // namespace tovrika
