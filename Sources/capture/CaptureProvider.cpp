#include "capture/CaptureProvider.h"
#include "capture/CaptureSetup.h"

namespace tovrika {

CaptureProvider::CaptureProvider(Settings& settings, std::shared_ptr<DictationActions> dictation,
                                 CapturePickers pickers)
    : dictation_(std::move(dictation)), video_(settings, pickers), screenshots_(pickers.area) {}

bool CaptureProvider::isAudioRecording() {
    return audio_.isRecording();
}
void CaptureProvider::toggleAudioRecording() {
    audio_.toggle();
}
void CaptureProvider::stopAudioRecording() {
    audio_.stop();
}
bool CaptureProvider::isScreenVideoRecording() {
    return video_.isRunning();
}
void CaptureProvider::startScreenVideo() {
    video_.start();
}
void CaptureProvider::startAreaScreenVideo() {
    video_.chooseAndStart();
}
void CaptureProvider::interruptScreenVideo() {
    video_.interrupt();
}
void CaptureProvider::captureScreenshot() {
    screenshots_.captureSelectionToClipboard();
}
void CaptureProvider::startScreenRecordingMonitor() {
    monitor_.start();
}
void CaptureProvider::ensureScreenshotLocation() {
    ScreenCaptureLocationSetup::ensureLocation();
}
void CaptureProvider::scheduleSpeechIdleShutdown() {
    if (dictation_) dictation_->scheduleSpeechIdleShutdown();
}
void CaptureProvider::toggleLocalDictation() {
    if (dictation_) dictation_->toggleDictation();
}

} // namespace tovrika
