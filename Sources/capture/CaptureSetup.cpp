#include "capture/CaptureSetup.h"
#include "platform/Services.h"

namespace tovrika {
namespace {
struct State {
    int screenshotCount = 0;
    bool monitorStarted = false;
    int dictationTriggers = 0;
};
State& state() {
    return platform::processWide<State>();
}
} // namespace

void ScreenshotCapture::captureSelectionToClipboard() {
    ++state().screenshotCount;
}
int ScreenshotCapture::captures() {
    return state().screenshotCount;
}

void ScreenRecordingMonitor::start() {
    state().monitorStarted = true;
}
bool ScreenRecordingMonitor::started() {
    return state().monitorStarted;
}

void DictationSetup::ensureShortcut() {}
void ScreenCaptureLocationSetup::ensureLocation() {}

void DictationLauncher::trigger() {
    ++state().dictationTriggers;
}
int DictationLauncher::triggers() {
    return state().dictationTriggers;
}

} // namespace tovrika
