#include "app/SuiteServiceBinding.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "capture/WhisperDictation.h"
#include "capture/WhisperServer.h"
#include "desktop/ClipboardHistory.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "desktop/PasteToFile.h"
#include "desktop/SleepBlocker.h"
#include "desktop/TrackpadScrollDirection.h"
#include "taskbar/DirazireZadidurTray.h"
#include "taskbar/ShowDesktop.h"
#include "taskbar/TaskbarPanel.h"
#include "ui/HUDOverlay.h"
#include "windows/CloseButtonQuitter.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/MinimizeToPanel.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"

namespace tovrika {

void SuiteServiceBinding::showMessage(const QString& text) { HUDOverlay::shared().show(text); }

void SuiteServiceBinding::startTaskbar() { TaskbarPanel::shared().start(); }
void SuiteServiceBinding::teardownTaskbar(bool restoreDockAfter) { TaskbarPanel::shared().teardown(restoreDockAfter); }
bool SuiteServiceBinding::taskbarDockAdjusted() { return TaskbarPanel::dockAdjusted(); }
bool SuiteServiceBinding::menuBarClockHidden() { return TaskbarPanel::menuBarClockHidden(); }
void SuiteServiceBinding::setSystemMenuBarClockHidden(bool hidden) { TaskbarPanel::setSystemMenuBarClockHidden(hidden); }
void SuiteServiceBinding::restoreDock() { TaskbarPanel::restoreDock(); }
void SuiteServiceBinding::restoreMenuBarClock() { TaskbarPanel::restoreMenuBarClock(); }
void SuiteServiceBinding::lockDock() { TaskbarPanel::lockDock(); }
void SuiteServiceBinding::unlockDock() { TaskbarPanel::unlockDock(); }
void SuiteServiceBinding::ensureDockOutOfTheWay() { TaskbarPanel::ensureDockOutOfTheWay(); }
void SuiteServiceBinding::refreshStartButtonIcon() { TaskbarPanel::shared().refreshStartButtonIcon(); }
bool SuiteServiceBinding::showAllApps() { return TaskbarPanel::shared().showAllApps(); }
void SuiteServiceBinding::toggleShowDesktop() { ShowDesktop::toggle(); }
void SuiteServiceBinding::postVpnTrayQuery() { DirazireZadidurTray::shared().postQuery(); }
bool SuiteServiceBinding::isTitleBarArea(QPointF at) { return TaskbarPanel::isTitleBarArea(at); }
bool SuiteServiceBinding::handleTitleBarDoubleClick(QPointF at) { return TaskbarPanel::handleTitleBarDoubleClick(at); }

void SuiteServiceBinding::startComposerPanel() { ComposerPanel::shared().start(); }
void SuiteServiceBinding::stopComposerPanel() { ComposerPanel::shared().stop(); }
void SuiteServiceBinding::setIsolatedAppsMode(bool enabled) { IsolatedAppsMode::shared().setEnabled(enabled); }
void SuiteServiceBinding::startWindowPositions() { WindowPositionManager::shared().start(); }
void SuiteServiceBinding::stopWindowPositions() { WindowPositionManager::shared().stop(); }
void SuiteServiceBinding::applyTileMarginPreference(bool disabled) { WindowPositionManager::applyTileMarginPreference(disabled); }
void SuiteServiceBinding::snapFocusedWindow(int position) {
    WindowSnapper::snapFocusedWindow(static_cast<WindowSnapper::Position>(position));
}
bool SuiteServiceBinding::minimizeHandleMouseDown(QPointF at) { return MinimizeToPanel::handleMouseDown(at); }
void SuiteServiceBinding::closeButtonHandleMouseDown(QPointF at) { CloseButtonQuitter::handleMouseDown(at); }

void SuiteServiceBinding::startClipboardHistory() { ClipboardHistory::shared().start(); }
void SuiteServiceBinding::showClipboardPopup(std::optional<qint64> targetPid) {
    ClipboardHistory::shared().showPopupAtCursor(targetPid);
}
void SuiteServiceBinding::startFolderPeek() { FolderPeek::shared().start(); }
void SuiteServiceBinding::stopFolderPeek() { FolderPeek::shared().stop(); }
void SuiteServiceBinding::startDesktopFolderIcons() { DesktopFolderIcons::shared().start(); }
void SuiteServiceBinding::stopDesktopFolderIcons() { DesktopFolderIcons::shared().stop(); }
void SuiteServiceBinding::refreshDesktopFolder(const QString& folder) { DesktopFolderIcons::shared().forceRefresh(folder); }
void SuiteServiceBinding::startFinderWatcher(std::function<void(const QString&)> onFolderOpened) {
    FinderWindowWatcher::shared().onFolderOpened = std::move(onFolderOpened);
    FinderWindowWatcher::shared().start();
}
void SuiteServiceBinding::startLidMonitor(std::function<void()> onLidClose) {
    LidStateMonitor::shared().onLidClose = std::move(onLidClose);
    LidStateMonitor::shared().start();
}
bool SuiteServiceBinding::sleepDisabledOnBattery() { return SleepBlocker::isDisableSleepOnBatteryActive(); }
void SuiteServiceBinding::setSleepAssertion(bool on) { SleepBlocker::setAssertion(on); }
std::optional<QString> SuiteServiceBinding::currentPowerSource() { return SleepBlocker::currentPowerSource(); }
void SuiteServiceBinding::sleepDisplayNow() { SleepBlocker::sleepDisplayNow(); }
void SuiteServiceBinding::requestSleepBlockerToggle(bool on) { SleepBlocker::requestToggle(on, nullptr); }
void SuiteServiceBinding::setTrackpadScrollInverted(bool inverted) { TrackpadScrollDirection::setInverted(inverted); }
bool SuiteServiceBinding::isFrontmostFileManager() { return PasteToFile::isFrontmostFileManager(); }
bool SuiteServiceBinding::clipboardHasFileableContent() { return PasteToFile::clipboardHasFileableContent(); }
void SuiteServiceBinding::pasteToFile() { PasteToFile::run(); }

bool SuiteServiceBinding::isAudioRecording() { return AudioRecorder::shared().isRecording(); }
void SuiteServiceBinding::toggleAudioRecording() { AudioRecorder::shared().toggle(); }
void SuiteServiceBinding::stopAudioRecording() { AudioRecorder::shared().stop(); }
bool SuiteServiceBinding::isScreenVideoRecording() { return ScreenVideoCapture::shared().isRunning(); }
void SuiteServiceBinding::startScreenVideo() { ScreenVideoCapture::shared().start(); }
void SuiteServiceBinding::interruptScreenVideo() { ScreenVideoCapture::shared().interrupt(); }
void SuiteServiceBinding::captureScreenshot() { ScreenshotCapture::captureSelectionToClipboard(); }
void SuiteServiceBinding::startScreenRecordingMonitor() { ScreenRecordingMonitor::start(); }
void SuiteServiceBinding::ensureDictationShortcut() { DictationSetup::ensureShortcut(); }
void SuiteServiceBinding::ensureScreenshotLocation() { ScreenCaptureLocationSetup::ensureLocation(); }
void SuiteServiceBinding::scheduleSpeechIdleShutdown() { WhisperServer::shared().scheduleIdleShutdown(); }
void SuiteServiceBinding::triggerSystemDictation() { DictationLauncher::trigger(); }
void SuiteServiceBinding::toggleLocalDictation() { WhisperDictation::shared().toggle(); }

} // namespace tovrika
