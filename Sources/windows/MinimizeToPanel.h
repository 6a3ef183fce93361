#pragma once
// Minimize button hook: with the taskbar on, hides the window's application to the bar instead.
// Points are Qt global coordinates, as the event tap's events carry them.
#include "platform/Accessibility.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarThumbnails;

// Where the window manager draws the title-bar buttons and nobody can tell them apart (X11), a
// press in a window's title bar is followed by what the button then does to that window: the hooks
// act when the window is minimised or goes away soon after.
class TitleBarButtonWatch {
public:
    explicit TitleBarButtonWatch(platform::WindowChange change) : change_(change) {}
    ~TitleBarButtonWatch();
    TitleBarButtonWatch(const TitleBarButtonWatch&) = delete;
    TitleBarButtonWatch& operator=(const TitleBarButtonWatch&) = delete;
    // The window whose title bar, as its window manager reports it, lies under a global point.
    static std::optional<platform::WindowElement> titleBarWindow(QPointF at);
    // Calls `then` once when `window` goes through the change within `seconds`; a newer watch
    // replaces an older one.
    void watch(platform::WindowNumber window, std::function<void()> then, double seconds = 2.0);
    void cancel() { then_ = nullptr; }

private:
    void changed(platform::WindowNumber window, platform::WindowChange change);
    platform::WindowChange change_;
    platform::Accessibility* observed_ = nullptr;
    platform::ObserverToken observer_ = 0;
    platform::WindowNumber window_ = 0;
    double deadline_ = 0;
    std::function<void()> then_;
};

class MinimizeToPanel {
public:
    MinimizeToPanel(const Settings& settings, TaskbarThumbnails& thumbnails)
        : settings_(settings), thumbnails_(thumbnails) {}
    static const QSet<QString>& blacklistedBundleIDs();
    // True when the click was on a minimize button and was taken; runs inside the event tap, so
    // every request to the window system is bounded.
    bool handleMouseDown(QPointF at);
    static std::optional<qint64> minimizeButtonOwner(QPointF at);
    // The regular application of another process that may be hidden to the taskbar.
    static bool mayHide(qint64 pid);
    static constexpr double hitTestTimeout = 0.06;

private:
    const Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    TitleBarButtonWatch watch_{platform::WindowChange::minimized};
};

} // namespace tovrika
