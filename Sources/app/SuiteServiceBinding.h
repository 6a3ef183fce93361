#pragma once
#include "app/SuiteServices.h"

namespace tovrika {

// The running program's entry points: each call goes to the feature in its own subsystem.
class SuiteServiceBinding : public SuiteServices {
public:
    void showMessage(const QString& text) override;

    void startTaskbar() override;
    void teardownTaskbar(bool restoreDockAfter) override;
    bool taskbarDockAdjusted() override;
    bool menuBarClockHidden() override;
    void setSystemMenuBarClockHidden(bool hidden) override;
    void restoreDock() override;
    void restoreMenuBarClock() override;
    void lockDock() override;
    void unlockDock() override;
    void ensureDockOutOfTheWay() override;
    void refreshStartButtonIcon() override;
    bool showAllApps() override;
    void toggleShowDesktop() override;
    void postVpnTrayQuery() override;
    bool isTitleBarArea(QPointF at) override;
    bool handleTitleBarDoubleClick(QPointF at) override;

    void startComposerPanel() override;
    void stopComposerPanel() override;
    void setIsolatedAppsMode(bool enabled) override;
    void startWindowPositions() override;
    void stopWindowPositions() override;
    void applyTileMarginPreference(bool disabled) override;
    void snapFocusedWindow(int position) override;
    bool minimizeHandleMouseDown(QPointF at) override;
    void closeButtonHandleMouseDown(QPointF at) override;

    void startClipboardHistory() override;
    void showClipboardPopup(std::optional<qint64> targetPid) override;
    void startFolderPeek() override;
    void stopFolderPeek() override;
    void startDesktopFolderIcons() override;
    void stopDesktopFolderIcons() override;
    void refreshDesktopFolder(const QString& folder) override;
    void startFinderWatcher(std::function<void(const QString& folder)> onFolderOpened) override;
    void startLidMonitor(std::function<void()> onLidClose) override;
    bool sleepDisabledOnBattery() override;
    void setSleepAssertion(bool on) override;
    std::optional<QString> currentPowerSource() override;
    void sleepDisplayNow() override;
    void requestSleepBlockerToggle(bool on) override;
    void setTrackpadScrollInverted(bool inverted) override;
    bool isFrontmostFileManager() override;
    bool clipboardHasFileableContent() override;
    void pasteToFile() override;

    bool isAudioRecording() override;
    void toggleAudioRecording() override;
    void stopAudioRecording() override;
    bool isScreenVideoRecording() override;
    void startScreenVideo() override;
    void interruptScreenVideo() override;
    void captureScreenshot() override;
    void startScreenRecordingMonitor() override;
    void ensureDictationShortcut() override;
    void ensureScreenshotLocation() override;
    void scheduleSpeechIdleShutdown() override;
    void triggerSystemDictation() override;
    void toggleLocalDictation() override;
};

} // namespace tovrika
