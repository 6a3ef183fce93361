#include "capture/CaptureProvider.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "capture/WhisperDictation.h"
#include "capture/WhisperServer.h"
#include "platform/Log.h"
#include "platform/Services.h"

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
void CaptureProvider::startAreaScreenVideo() {
    ScreenVideoCapture::shared().chooseAndStart();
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
void CaptureProvider::ensureScreenshotLocation() {
    ScreenCaptureLocationSetup::ensureLocation();
}
void CaptureProvider::scheduleSpeechIdleShutdown() {
    WhisperServer::shared().scheduleIdleShutdown();
}
void CaptureProvider::toggleLocalDictation() {
    WhisperDictation::shared().toggle();
}

} // namespace tovrika
