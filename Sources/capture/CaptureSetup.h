#pragma once
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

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
    // Without an area picker a selection capture takes the whole screen; without screens the whole
    // screen is nothing; without a pasteboard the shot is only saved.
    ScreenshotCapture(platform::Scheduler& scheduler, platform::Defaults& defaults,
                      platform::WindowServer& windows, platform::Screens* screens,
                      platform::Pasteboard* pasteboard, std::shared_ptr<AreaPicker> picker = nullptr);
    // The screenshot location when one is set, else the screenshots folder of the recordings tree.
    static QString folder(platform::Defaults& defaults);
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

    platform::Scheduler& scheduler_;
    platform::Defaults& defaults_;
    platform::WindowServer& windows_;
    platform::Screens* screens_;
    platform::Pasteboard* pasteboard_;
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
    // The services are those the monitor asks, restarts with and quits through; without a
    // workspace it checks only on its timer, without sounds it restarts silently.
    struct Services {
        platform::Scheduler& scheduler;
        platform::Bundle& bundle;
        platform::Permissions& permissions;
        platform::Processes& processes;
        platform::ApplicationHost& application;
        platform::Workspace* workspace = nullptr;
        platform::Sounds* sounds = nullptr;
    };
    explicit ScreenRecordingMonitor(const Services& services) : services_(services) {}
    ~ScreenRecordingMonitor();
    ScreenRecordingMonitor(const ScreenRecordingMonitor&) = delete;
    ScreenRecordingMonitor& operator=(const ScreenRecordingMonitor&) = delete;

    void start();
    bool started() const { return started_; }
    bool polling() const { return timer_ != 0; }
    void tick();
    // The suite's own executable inside its bundle.
    static QString ownExecutable(const platform::Bundle& bundle);

private:
    void stopWatching();
    Services services_;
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
    // Where `processes` has no system screenshot tool nothing reads the location but the suite, so
    // nothing is written: the suite's screenshots then go to its screenshots folder.
    static void ensureLocation(platform::Defaults& defaults, const platform::Processes& processes);
};

} // namespace tovrika
