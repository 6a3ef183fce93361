#pragma once
// Capture's services as the program hands them over: whatever the registry holds now, and the
// recorders built over them.
#include "capture/AudioRecorder.h"
#include "capture/CaptureServices.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "platform/Services.h"

namespace tovrika::test {

inline CaptureServices installedCaptureServices() {
    using namespace platform;
    auto& r = services();
    return {service<Scheduler>(),     service<Defaults>(),
            service<Bundle>(),        service<Permissions>(),
            service<Processes>(),     service<ApplicationHost>(),
            service<WindowServer>(),  service<NotificationCenter>(),
            r.find<Screens>(),        r.find<Pasteboard>(),
            r.find<Sounds>(),         r.find<Workspace>(),
            r.findShared<Processes>()};
}

inline ScreenshotCapture installedScreenshotCapture(std::shared_ptr<AreaPicker> picker = nullptr) {
    const CaptureServices s = installedCaptureServices();
    return ScreenshotCapture(s.scheduler, s.defaults, s.windows, s.screens, s.pasteboard, std::move(picker));
}

inline ScreenVideoCapture installedScreenVideoCapture(Settings& settings, CapturePickers pickers = {}) {
    const CaptureServices s = installedCaptureServices();
    return ScreenVideoCapture(settings, s.scheduler, s.processes, s.notifications, s.screens, &s.windows,
                              std::move(pickers));
}

inline AudioRecorder installedAudioRecorder() {
    const CaptureServices s = installedCaptureServices();
    return AudioRecorder(s.scheduler, s.permissions, s.notifications, s.sounds, s.sharedProcesses);
}

inline ScreenRecordingMonitor installedScreenRecordingMonitor() {
    const CaptureServices s = installedCaptureServices();
    return ScreenRecordingMonitor(
        {s.scheduler, s.bundle, s.permissions, s.processes, s.application, s.workspace, s.sounds});
}

} // namespace tovrika::test
