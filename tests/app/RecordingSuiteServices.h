#pragma once
// A recording double of the feature entry points: every call is appended to `calls` in order.
#include "app/SuiteServices.h"
#include "platform/Workspace.h"
#include <QStringList>

namespace tovrika::test {

class RecordingSuiteServices : public SuiteServices {
public:
    QStringList calls;
    bool contains(const QString& call) const { return calls.contains(call); }
    int count(const QString& call) const { return int(calls.count(call)); }

    // Answers of the queries.
    bool dockAdjusted = false, clockHidden = false, sleepDisabled = false, titleBar = false, titleBarDoubleClick = false,
         minimizeTakes = false, fileManager = false, fileable = false, audioRecording = false, videoRecording = false,
         startButton = true;
    std::optional<QString> powerSource;
    std::function<void(const QString&)> finderHandler;
    std::function<void()> lidHandler;

#define TOVRIKA_RECORD(name) \
    void name() override { calls << #name; }
#define TOVRIKA_RECORD_BOOL(name) \
    void name(bool v) override { calls << QString(#name "(%1)").arg(v ? "true" : "false"); }
    void showMessage(const QString& text) override { calls << "showMessage(" + text + ")"; }
    TOVRIKA_RECORD(openSettingsWindow)
    TOVRIKA_RECORD(showHelpWindow)
    TOVRIKA_RECORD(startUpdateManager)
    TOVRIKA_RECORD(checkForUpdates)
    TOVRIKA_RECORD(createWebApp)
    TOVRIKA_RECORD(startTaskbar)
    TOVRIKA_RECORD_BOOL(teardownTaskbar)
    bool taskbarDockAdjusted() override { return dockAdjusted; }
    bool menuBarClockHidden() override { return clockHidden; }
    TOVRIKA_RECORD_BOOL(setSystemMenuBarClockHidden)
    TOVRIKA_RECORD(restoreDock)
    TOVRIKA_RECORD(restoreMenuBarClock)
    TOVRIKA_RECORD(lockDock)
    TOVRIKA_RECORD(unlockDock)
    TOVRIKA_RECORD(ensureDockOutOfTheWay)
    TOVRIKA_RECORD(refreshStartButtonIcon)
    bool showAllApps() override {
        calls << "showAllApps";
        return startButton;
    }
    TOVRIKA_RECORD(toggleShowDesktop)
    TOVRIKA_RECORD(postVpnTrayQuery)
    bool isTitleBarArea(QPointF) override { return titleBar; }
    bool handleTitleBarDoubleClick(QPointF) override {
        calls << "handleTitleBarDoubleClick";
        return titleBarDoubleClick;
    }
    TOVRIKA_RECORD(startComposerPanel)
    TOVRIKA_RECORD(stopComposerPanel)
    TOVRIKA_RECORD_BOOL(setIsolatedAppsMode)
    TOVRIKA_RECORD(startWindowPositions)
    TOVRIKA_RECORD(stopWindowPositions)
    TOVRIKA_RECORD_BOOL(applyTileMarginPreference)
    void snapFocusedWindow(int position) override { calls << QString("snapFocusedWindow(%1)").arg(position); }
    bool minimizeHandleMouseDown(QPointF) override { return minimizeTakes; }
    void closeButtonHandleMouseDown(QPointF) override { calls << "closeButtonHandleMouseDown"; }
    TOVRIKA_RECORD(startClipboardHistory)
    void showClipboardPopup(std::optional<qint64> pid) override {
        calls << (pid ? QString("showClipboardPopup(%1)").arg(*pid) : QString("showClipboardPopup(none)"));
    }
    TOVRIKA_RECORD(startFolderPeek)
    TOVRIKA_RECORD(stopFolderPeek)
    TOVRIKA_RECORD(startDesktopFolderIcons)
    TOVRIKA_RECORD(stopDesktopFolderIcons)
    void refreshDesktopFolder(const QString& folder) override { calls << "refreshDesktopFolder(" + folder + ")"; }
    void startFinderWatcher(std::function<void(const QString&)> handler) override {
        calls << "startFinderWatcher";
        finderHandler = std::move(handler);
    }
    void startLidMonitor(std::function<void()> handler) override {
        calls << "startLidMonitor";
        lidHandler = std::move(handler);
    }
    bool sleepDisabledOnBattery() override { return sleepDisabled; }
    TOVRIKA_RECORD_BOOL(setSleepAssertion)
    std::optional<QString> currentPowerSource() override { return powerSource; }
    TOVRIKA_RECORD(sleepDisplayNow)
    TOVRIKA_RECORD_BOOL(requestSleepBlockerToggle)
    TOVRIKA_RECORD_BOOL(setTrackpadScrollInverted)
    bool isFrontmostFileManager() override { return fileManager; }
    bool clipboardHasFileableContent() override { return fileable; }
    TOVRIKA_RECORD(pasteToFile)
    bool isAudioRecording() override { return audioRecording; }
    TOVRIKA_RECORD(toggleAudioRecording)
    TOVRIKA_RECORD(stopAudioRecording)
    bool isScreenVideoRecording() override { return videoRecording; }
    TOVRIKA_RECORD(startScreenVideo)
    TOVRIKA_RECORD(interruptScreenVideo)
    TOVRIKA_RECORD(captureScreenshot)
    TOVRIKA_RECORD(startScreenRecordingMonitor)
    TOVRIKA_RECORD(ensureDictationShortcut)
    TOVRIKA_RECORD(ensureScreenshotLocation)
    TOVRIKA_RECORD(scheduleSpeechIdleShutdown)
    TOVRIKA_RECORD(triggerSystemDictation)
    TOVRIKA_RECORD(toggleLocalDictation)
#undef TOVRIKA_RECORD
#undef TOVRIKA_RECORD_BOOL
};

} // namespace tovrika::test

namespace tovrika::test {

inline platform::RunningApplication runningApp(qint64 pid, const QString& identifier, bool active = false) {
    platform::RunningApplication app;
    app.pid = pid;
    app.bundleIdentifier = identifier;
    app.name = identifier.section('.', -1);
    app.active = active;
    return app;
}

} // namespace tovrika::test
