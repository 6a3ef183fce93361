#include "capture/CaptureProvider.h"
#include "capture/CaptureSetup.h"

namespace tovrika {

CaptureProvider::CaptureProvider(Settings& settings, std::shared_ptr<DictationActions> dictation,
                                 const CaptureServices& services, CapturePickers pickers)
    : dictation_(std::move(dictation)), defaults_(services.defaults), processes_(services.processes),
      audio_(services.scheduler, services.permissions, services.notifications, services.sounds,
             services.sharedProcesses),
      video_(settings, services.scheduler, services.processes, services.notifications, services.screens,
             &services.windows, pickers),
      screenshots_(services.scheduler, services.defaults, services.windows, services.screens,
                   services.pasteboard, pickers.area),
      monitor_({services.scheduler, services.bundle, services.permissions, services.processes,
                services.application, services.workspace, services.sounds}) {}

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
    ScreenCaptureLocationSetup::ensureLocation(defaults_, processes_);
}
void CaptureProvider::scheduleSpeechIdleShutdown() {
    if (dictation_) dictation_->scheduleSpeechIdleShutdown();
}
void CaptureProvider::toggleLocalDictation() {
    if (dictation_) dictation_->toggleDictation();
}

} // namespace tovrika
