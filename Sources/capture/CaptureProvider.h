#pragma once
// Dictation and capture's side of their seam: the running program installs one as the CaptureActions.
#include "capture/CaptureActions.h"

namespace tovrika {

class CaptureProvider : public CaptureActions {
public:
    bool isAudioRecording() override;
    void toggleAudioRecording() override;
    void stopAudioRecording() override;
    bool isScreenVideoRecording() override;
    void startScreenVideo() override;
    void startAreaScreenVideo() override;
    void interruptScreenVideo() override;
    void captureScreenshot() override;
    void startScreenRecordingMonitor() override;
    void ensureScreenshotLocation() override;
    void scheduleSpeechIdleShutdown() override;
    void toggleLocalDictation() override;
};

} // namespace tovrika
