#pragma once

namespace tovrika {

// One-shot set-up steps and triggers of the capture tools, each counted until its work lands.
struct ScreenshotCapture {
    ScreenshotCapture() = delete;
    static void captureSelectionToClipboard();
    static int captures();
};

struct ScreenRecordingMonitor {
    ScreenRecordingMonitor() = delete;
    static void start();
    static bool started();
};

struct DictationSetup {
    DictationSetup() = delete;
    static void ensureShortcut();
};

struct ScreenCaptureLocationSetup {
    ScreenCaptureLocationSetup() = delete;
    static void ensureLocation();
};

struct DictationLauncher {
    DictationLauncher() = delete;
    static void trigger();
    static int triggers();
};

} // namespace tovrika
