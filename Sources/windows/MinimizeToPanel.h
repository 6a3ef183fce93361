#pragma once
// Minimize button hook: with the taskbar on, hides the window's application to the bar instead.
// Points are Qt global coordinates, as the event tap's events carry them.
#include "platform/Accessibility.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarThumbnails;
namespace platform {
class Processes;
class Scheduler;
class Workspace;
} // namespace platform

// Where the window manager draws the title-bar buttons and nobody can tell them apart (X11), a
// press in a window's title bar is followed by what the button then does to that window: the hooks
// act when the window is minimised or goes away soon after.
class TitleBarButtonWatch {
public:
    using Accepts = std::function<bool(const platform::WindowElement& window)>;
    using Then = std::function<void(const platform::WindowElement& window)>;
    // Without the accessibility service nothing is watched.
    TitleBarButtonWatch(platform::WindowChange change, platform::Accessibility* accessibility,
                        platform::Scheduler& scheduler);
    ~TitleBarButtonWatch();
    TitleBarButtonWatch(const TitleBarButtonWatch&) = delete;
    TitleBarButtonWatch& operator=(const TitleBarButtonWatch&) = delete;
    // The window whose title bar, as its window manager reports it, lies under a global point.
    std::optional<platform::WindowElement> titleBarWindow(QPointF at) const;
    // A press at `at`: calls `then` once when the window whose title bar is under it goes through the
    // change within `seconds`, if `accepts` takes it. A loop that was busy reads a press after the
    // window manager acted on it, so where no window is left there, a change seen up to
    // `lateSeconds` before or after, to a window whose title bar held the point, counts. A newer
    // press replaces an older one.
    void press(QPointF at, Accepts accepts, Then then, double seconds = 2.0);
    void cancel() { then_ = nullptr; }
    static constexpr double lateSeconds = 1.0;

private:
    bool matches(const platform::WindowElement& window) const;
    void changed(const platform::WindowElement& window, platform::WindowChange change);
    platform::WindowChange change_;
    platform::Accessibility* accessibility_;
    platform::Scheduler& scheduler_;
    platform::ObserverToken observer_ = 0;
    struct Seen {
        platform::WindowElement window;
        double at = 0;
    };
    std::deque<Seen> recent_;
    QPointF point_;
    // The window under the press; 0 when it had gone by then.
    platform::WindowNumber target_ = 0;
    double deadline_ = 0;
    Accepts accepts_;
    Then then_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class MinimizeToPanel {
public:
    MinimizeToPanel(const Settings& settings, TaskbarThumbnails& thumbnails,
                    platform::Accessibility* accessibility, platform::Scheduler& scheduler,
                    platform::Workspace& workspace, platform::Processes& processes)
        : settings_(settings), thumbnails_(thumbnails), accessibility_(accessibility), scheduler_(scheduler),
          workspace_(workspace), processes_(processes),
          watch_(platform::WindowChange::minimized, accessibility, scheduler) {}
    static const QSet<QString>& blacklistedBundleIDs();
    // True when the click was on a minimize button and was taken; runs inside the event tap, so
    // every request to the window system is bounded.
    bool handleMouseDown(QPointF at);
    std::optional<qint64> minimizeButtonOwner(QPointF at) const;
    // The regular application of another process that may be hidden to the taskbar.
    bool mayHide(qint64 pid) const;
    static constexpr double hitTestTimeout = 0.06;

private:
    const Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    platform::Accessibility* accessibility_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Processes& processes_;
    TitleBarButtonWatch watch_;
};

} // namespace tovrika
