#pragma once
#include "platform/WindowServer.h"

#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tovrika {

// Lets the user pick a screen area; answers the area in top-left coordinates, or none when the
// user cancelled. The view layer installs the overlay that does it.
class AreaPicker {
public:
    using Done = std::function<void(std::optional<QRectF> area)>;
    virtual ~AreaPicker() = default;
    virtual void pick(Done done) = 0;
};

// Screenshots into the screenshots folder, also put on the pasteboard as an image.
struct ScreenshotCapture {
    ScreenshotCapture() = delete;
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

// The system dictation shortcut: symbolic hotkey 164 of the simulated preference domain.
struct DictationSetup {
    DictationSetup() = delete;
    static constexpr const char* domain = "com.apple.symbolichotkeys";
    static constexpr const char* key = "AppleSymbolicHotKeys";
    static constexpr const char* entry = "164";
    static void ensureShortcut();
    // The key code and flags of a usable entry (enabled, key code in 1...65534).
    static std::optional<std::pair<qint64, quint64>> usableShortcut(const QVariant& hotkeys);
};

// Points the system's screenshot location at the screen folder of the recordings tree.
struct ScreenCaptureLocationSetup {
    ScreenCaptureLocationSetup() = delete;
    static constexpr const char* domain = "com.apple.screencapture";
    static void ensureLocation();
};

struct DictationLauncher {
    DictationLauncher() = delete;
    // Starts the system dictation: its own shortcut, else the front program's menu item, else Fn+F5.
    static void trigger();
    static int triggers();
    static bool pressSystemHotkey();
    static bool invokeMenuItem();
};

} // namespace tovrika
