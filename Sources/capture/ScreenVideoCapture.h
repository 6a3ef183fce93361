#pragma once
#include "capture/CaptureActions.h"

namespace tovrika {

// Full-screen video through the system's capture tool. Posts stateChangedNotification when the
// recording starts and when the tool ends.
class ScreenVideoCapture {
public:
    static constexpr const char* stateChangedNotification = CaptureActions::screenVideoStateNotification;
    static ScreenVideoCapture& shared();
    bool isRunning() const { return running_; }
    void start();
    // Interrupts the tool, which ends and saves the video.
    void interrupt();

private:
    bool running_ = false;
};

} // namespace tovrika
