#pragma once
// The feature entry points that the shell, the switchboard and the event tap call in other
// subsystems (taskbar, windows, desktop, capture, calculator, web apps). The running program
// installs the binding to the real features (SuiteServiceBinding); tests install a recording double.
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

class SuiteServices {
public:
    virtual ~SuiteServices() = default;
    // The installed entry points; this base, which does nothing, when none is installed.
    static SuiteServices& shared();

    // Shell windows and services of their own issues.
    virtual void showMessage(const QString& text) {}            // on-screen message
    virtual void openSettingsWindow() {}
    virtual void showHelpWindow() {}
    virtual void startUpdateManager() {}
    virtual void checkForUpdates() {}
    virtual void createWebApp() {}

    // Taskbar and start menu.
    virtual void startTaskbar() {}
    virtual void teardownTaskbar(bool restoreDockAfter) {}
    // Whether the taskbar left the Dock or the menu-bar clock changed (and not yet restored).
    virtual bool taskbarDockAdjusted() { return false; }
    virtual bool menuBarClockHidden() { return false; }
    virtual void setSystemMenuBarClockHidden(bool hidden) {}
    virtual void restoreDock() {}
    virtual void restoreMenuBarClock() {}
    virtual void lockDock() {}
    virtual void unlockDock() {}
    virtual void ensureDockOutOfTheWay() {}
    virtual void refreshStartButtonIcon() {}
    // False without the taskbar's start button.
    virtual bool showAllApps() { return false; }
    virtual void toggleShowDesktop() {}
    virtual void postVpnTrayQuery() {}
    virtual bool isTitleBarArea(QPointF at) { return false; }
    virtual bool handleTitleBarDoubleClick(QPointF at) { return false; }

    // Window management.
    virtual void startComposerPanel() {}
    virtual void stopComposerPanel() {}
    virtual void setIsolatedAppsMode(bool enabled) {}
    virtual void startWindowPositions() {}
    virtual void stopWindowPositions() {}
    virtual void applyTileMarginPreference(bool disabled) {}
    // Ordinal of the snap position: 0 left, 1 right, 4..7 quarters, 8 maximize, 9 centre.
    virtual void snapFocusedWindow(int position) {}
    virtual bool minimizeHandleMouseDown(QPointF at) { return false; }
    virtual void closeButtonHandleMouseDown(QPointF at) {}

    // Desktop, Finder, clipboard and power.
    virtual void startClipboardHistory() {}
    virtual void showClipboardPopup(std::optional<qint64> targetPid) {}
    virtual void startFolderPeek() {}
    virtual void stopFolderPeek() {}
    virtual void startDesktopFolderIcons() {}
    virtual void stopDesktopFolderIcons() {}
    virtual void refreshDesktopFolder(const QString& folder) {}
    virtual void startFinderWatcher(std::function<void(const QString& folder)> onFolderOpened) {}
    virtual void startLidMonitor(std::function<void()> onLidClose) {}
    virtual bool sleepDisabledOnBattery() { return false; }
    virtual void setSleepAssertion(bool on) {}
    virtual std::optional<QString> currentPowerSource() { return std::nullopt; }
    virtual void sleepDisplayNow() {}
    virtual void requestSleepBlockerToggle(bool on) {}
    virtual void setTrackpadScrollInverted(bool inverted) {}
    virtual bool isFrontmostFileManager() { return false; }
    virtual bool clipboardHasFileableContent() { return false; }
    virtual void pasteToFile() {}

    // Dictation and capture.
    virtual bool isAudioRecording() { return false; }
    virtual void toggleAudioRecording() {}
    virtual void stopAudioRecording() {}
    virtual bool isScreenVideoRecording() { return false; }
    virtual void startScreenVideo() {}
    virtual void interruptScreenVideo() {}
    virtual void captureScreenshot() {}
    virtual void startScreenRecordingMonitor() {}
    virtual void ensureDictationShortcut() {}
    virtual void ensureScreenshotLocation() {}
    virtual void scheduleSpeechIdleShutdown() {}
    virtual void triggerSystemDictation() {}
    virtual void toggleLocalDictation() {}
};

} // namespace tovrika
