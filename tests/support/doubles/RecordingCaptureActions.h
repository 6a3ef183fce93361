#pragma once
#include "api/CaptureActions.h"
#include "support/doubles/CallLog.h"

namespace tovrika::test {

class RecordingCaptureActions : public CaptureActions, public CaptureHotkeyActions, public Recorder {
public:
    explicit RecordingCaptureActions(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    bool audioRecording = false, videoRecording = false;

    bool isAudioRecording() override { return audioRecording; }
    TOVRIKA_RECORD(toggleAudioRecording)
    TOVRIKA_RECORD(stopAudioRecording)
    bool isScreenVideoRecording() override { return videoRecording; }
    TOVRIKA_RECORD(startScreenVideo)
    TOVRIKA_RECORD(startAreaScreenVideo)
    TOVRIKA_RECORD(interruptScreenVideo)
    TOVRIKA_RECORD(captureScreenshot)
    TOVRIKA_RECORD(startScreenRecordingMonitor)
    TOVRIKA_RECORD(ensureScreenshotLocation)
    TOVRIKA_RECORD(scheduleSpeechIdleShutdown)
    TOVRIKA_RECORD(toggleLocalDictation)
};

} // namespace tovrika::test
