#pragma once
#include "capture/CaptureActions.h"

namespace tovrika {

// Microphone recording. Posts stateChangedNotification when a recording starts or stops.
class AudioRecorder {
public:
    static constexpr const char* stateChangedNotification = CaptureActions::audioRecorderStateNotification;
    static AudioRecorder& shared();
    bool isRecording() const { return recording_; }
    void toggle();
    // Stops and saves a running recording; does nothing without one.
    void stop();

private:
    bool recording_ = false;
};

} // namespace tovrika
