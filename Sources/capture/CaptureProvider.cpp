#include "capture/CaptureProvider.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "capture/WhisperDictation.h"
#include "capture/WhisperServer.h"

namespace tovrika {

bool CaptureProvider::isAudioRecording() {
    return AudioRecorder::shared().isRecording();
}
void CaptureProvider::toggleAudioRecording() {
    AudioRecorder::shared().toggle();
}
void CaptureProvider::stopAudioRecording() {
    AudioRecorder::shared().stop();
}
bool CaptureProvider::isScreenVideoRecording() {
    return ScreenVideoCapture::shared().isRunning();
}
void CaptureProvider::startScreenVideo() {
    ScreenVideoCapture::shared().start();
}
void CaptureProvider::interruptScreenVideo() {
    ScreenVideoCapture::shared().interrupt();
}
void CaptureProvider::captureScreenshot() {
    ScreenshotCapture::captureSelectionToClipboard();
}
void CaptureProvider::startScreenRecordingMonitor() {
    ScreenRecordingMonitor::start();
}
void CaptureProvider::ensureDictationShortcut() {
    DictationSetup::ensureShortcut();
}
void CaptureProvider::ensureScreenshotLocation() {
    ScreenCaptureLocationSetup::ensureLocation();
}
void CaptureProvider::scheduleSpeechIdleShutdown() {
    WhisperServer::shared().scheduleIdleShutdown();
}
void CaptureProvider::triggerSystemDictation() {
    DictationLauncher::trigger();
}
void CaptureProvider::toggleLocalDictation() {
    WhisperDictation::shared().toggle();
}

} // namespace tovrika
