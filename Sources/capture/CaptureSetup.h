#pragma once
#include "platform/Scheduler.h"
#include "platform/WindowServer.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

// Lets the user pick a screen area; answers the area in Qt global coordinates, or none when the
// user cancelled. The view layer makes the overlay that does it.
class AreaPicker {
public:
    using Done = std::function<void(std::optional<QRectF> area)>;
    virtual ~AreaPicker() = default;
    virtual void pick(Done done) = 0;
};

class ScreenVideoTargetPicker;

// The area a drag covers: the press and release points are its opposite corners, so a drag over
// 300 by 200 pixels gives an area of 300 by 200, whichever way it went.
QRect dragArea(const QPoint& press, const QPoint& release);

// The views that ask what to capture, made by the view layer; either may be missing.
struct CapturePickers {
    std::shared_ptr<AreaPicker> area;
    std::shared_ptr<ScreenVideoTargetPicker> screenVideoTarget;
};

// Screenshots into the screenshot location, also put on the pasteboard as an image. Captures
// still under way when this goes are dropped.
class ScreenshotCapture {
public:
    // Without an area picker a selection capture takes the whole screen.
    explicit ScreenshotCapture(std::shared_ptr<AreaPicker> picker = nullptr);
    // The screenshot location when one is set, else the screenshots folder of the recordings tree.
    static QString folder();
    // Asks the area picker for an area and captures it; the whole screen without one.
    void captureSelectionToClipboard();
    void captureScreen();
    void captureWindow(platform::WindowNumber window);
    // Every finished capture reports the saved file, or none when nothing was written.
    void setObserver(std::function<void(std::optional<QString> path)> observer);
    int captures() const { return count_; }

private:
    void captureArea(const QRectF& area);
    void store(const QImage& image);
    void report(std::optional<QString> path);
    // Hands queued answers a way to see that this object is gone.
    std::function<void(const QImage&)> storer();

    std::shared_ptr<AreaPicker> picker_;
    int count_ = 0;
    std::function<void(std::optional<QString>)> observer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Restarts the suite once the screen-capture permission is granted while it runs. The permission
// is asked of a fresh child process of the suite's own executable. One per program; its timer and
// observer end with it.
class ScreenRecordingMonitor {
public:
    static constexpr double pollSeconds = 3.0;
    ScreenRecordingMonitor() = default;
    ~ScreenRecordingMonitor();
    ScreenRecordingMonitor(const ScreenRecordingMonitor&) = delete;
    ScreenRecordingMonitor& operator=(const ScreenRecordingMonitor&) = delete;

    void start();
    bool started() const { return started_; }
    bool polling() const { return timer_ != 0; }
    void tick();
    // The suite's own executable inside its bundle.
    static QString ownExecutable();

private:
    void stopWatching();
    bool started_ = false;
    bool stopped_ = false;
    platform::TimerId timer_ = 0;
    std::optional<platform::ObserverToken> activationObserver_;
};

// Points the screenshot location, where the suite's screenshots go, at the screen folder of the
// recordings tree.
struct ScreenCaptureLocationSetup {
    ScreenCaptureLocationSetup() = delete;
    static constexpr const char* domain = "com.apple.screencapture";
    static void ensureLocation();
};

} // namespace tovrika
