#include "capture/CaptureSetup.h"

namespace tovrika {
namespace {
int screenshotCount = 0;
bool monitorStarted = false;
int dictationTriggers = 0;
} // namespace

void ScreenshotCapture::captureSelectionToClipboard() { ++screenshotCount; }
int ScreenshotCapture::captures() { return screenshotCount; }

void ScreenRecordingMonitor::start() { monitorStarted = true; }
bool ScreenRecordingMonitor::started() { return monitorStarted; }

void DictationSetup::ensureShortcut() {}
void ScreenCaptureLocationSetup::ensureLocation() {}

void DictationLauncher::trigger() { ++dictationTriggers; }
int DictationLauncher::triggers() { return dictationTriggers; }

} // namespace tovrika
