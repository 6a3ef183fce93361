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
    AreaPicker* picker = platform::services().find<AreaPicker>();
    if (!picker) {
        ScreenVideoCapture::shared().start();
        return;
    }
    picker->pick([](std::optional<QRectF> area) {
        if (!area) {
            platform::log("Tovrika video: cancelled (no area chosen)");
            return;
        }
        ScreenVideoCapture::shared().start({ScreenVideoCapture::Target::Kind::area, *area});
    });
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
