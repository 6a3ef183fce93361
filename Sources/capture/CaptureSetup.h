#pragma once
#include "platform/WindowServer.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

// Lets the user pick a screen area; answers the area in Qt global coordinates, or none when the
// user cancelled. The view layer installs the overlay that does it.
class AreaPicker {
public:
    using Done = std::function<void(std::optional<QRectF> area)>;
    virtual ~AreaPicker() = default;
    virtual void pick(Done done) = 0;
};

// Screenshots into the screenshot location, also put on the pasteboard as an image.
struct ScreenshotCapture {
    ScreenshotCapture() = delete;
    // The screenshot location when one is set, else the screenshots folder of the recordings tree.
    static QString folder();
    // Asks the installed area picker for an area and captures it; the whole screen without one.
    static void captureSelectionToClipboard();
    static void captureScreen();
    static void captureWindow(platform::WindowNumber window);
    // Every finished capture reports the saved file, or none when nothing was written.
    static void setObserver(std::function<void(std::optional<QString> path)> observer);
    static int captures();
};

// Restarts the suite once the screen-capture permission is granted while it runs. The permission
// is asked of a fresh child process of the suite's own executable.
struct ScreenRecordingMonitor {
    ScreenRecordingMonitor() = delete;
    static constexpr double pollSeconds = 3.0;
    static void start();
    static bool started();
    static bool polling();
    static void tick();
    // The suite's own executable inside its bundle.
    static QString ownExecutable();
};

// Points the screenshot location, where the suite's screenshots go, at the screen folder of the
// recordings tree.
struct ScreenCaptureLocationSetup {
    ScreenCaptureLocationSetup() = delete;
    static constexpr const char* domain = "com.apple.screencapture";
    static void ensureLocation();
};

} // namespace tovrika
