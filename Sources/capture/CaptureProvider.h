#pragma once
// Dictation and capture's side of their seams (the delegate's, the hotkeys' and the tray's
// interfaces). It owns the recorders; dictation's actions go to the dictation provider.
#include "api/CaptureActions.h"
#include "api/DictationActions.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureServices.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"

#include <memory>

namespace tovrika {

class Settings;

class CaptureProvider : public CaptureActions, public CaptureHotkeyActions {
public:
    // `pickers` are the view layer's choosers of what to capture (none without a view layer).
    CaptureProvider(Settings& settings, std::shared_ptr<DictationActions> dictation,
                    const CaptureServices& services, CapturePickers pickers = {});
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

    AudioRecorder& audioRecorder() { return audio_; }
    ScreenVideoCapture& screenVideo() { return video_; }
    ScreenshotCapture& screenshots() { return screenshots_; }
    ScreenRecordingMonitor& screenRecordingMonitor() { return monitor_; }

private:
    std::shared_ptr<DictationActions> dictation_;
    platform::Defaults& defaults_;
    platform::Processes& processes_;
    AudioRecorder audio_;
    ScreenVideoCapture video_;
    ScreenshotCapture screenshots_;
    ScreenRecordingMonitor monitor_;
};

} // namespace tovrika
