#include "windows/MinimizeToPanel.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "windows/TaskbarThumbnails.h"

namespace tovrika {

using namespace platform;

const QSet<QString>& MinimizeToPanel::blacklistedBundleIDs() {
    // A constant table, built once.
    static const QSet<QString> ids = {"com.apple.finder", "com.apple.dock", "com.apple.loginwindow"};
    return ids;
}

std::optional<WindowElement> TitleBarButtonWatch::titleBarWindow(QPointF at) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return std::nullopt;
    auto window = ax->windowAtPoint(at);
    if (!window || window->titleBarHeight <= 0) return std::nullopt;
    const double y = at.y() - window->frame.top();
    if (y < 0 || y >= window->titleBarHeight) return std::nullopt;
    return window;
}

TitleBarButtonWatch::~TitleBarButtonWatch() {
    // Only the world it observed still holds its observer.
    if (observed_ && services().find<Accessibility>() == observed_)
        observed_->removeWindowChangeObserver(observer_);
}

void TitleBarButtonWatch::watch(WindowNumber window, std::function<void()> then, double seconds) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return;
    if (ax != observed_) {
        // A world replaced meanwhile took its observers with it.
        observed_ = ax;
        observer_ = ax->addWindowChangeObserver(
            [this](WindowNumber number, qint64, WindowChange change) { changed(number, change); });
    }
    window_ = window;
    deadline_ = service<Scheduler>().now() + seconds;
    then_ = std::move(then);
}

void TitleBarButtonWatch::changed(WindowNumber window, WindowChange change) {
    if (change != change_ || window != window_ || !then_) return;
    auto then = std::move(then_);
    then_ = nullptr;
    window_ = 0;
    if (service<Scheduler>().now() <= deadline_) then();
}

namespace {
void hideToPanel(qint64 pid, TaskbarThumbnails& thumbnails) {
    bool running = false;
    for (const RunningApplication& app : service<Workspace>().runningApplications())
        running = running || (app.pid == pid && !app.terminated);
    if (!running) return;
    // The previews show the windows as they were when the application went away.
    thumbnails.warmWindows(pid, [pid] { service<Workspace>().hide(pid); });
}
} // namespace

bool MinimizeToPanel::mayHide(qint64 pid) {
    if (pid < 1 || pid == service<Processes>().currentPid()) return false;
    for (const RunningApplication& app : service<Workspace>().runningApplications()) {
        if (app.pid != pid || app.terminated) continue;
        if (!app.bundleIdentifier.isEmpty() && blacklistedBundleIDs().contains(app.bundleIdentifier))
            return false;
        return app.activationPolicy == ActivationPolicy::Regular;
    }
    return false;
}

std::optional<qint64> MinimizeToPanel::minimizeButtonOwner(QPointF at) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return std::nullopt;
    auto hit = ax->elementAtPoint(at, hitTestTimeout);
    if (!hit || hit->role != ElementRole::minimizeButton) return std::nullopt;
    if (!mayHide(hit->pid)) return std::nullopt;
    return hit->pid;
}

bool MinimizeToPanel::handleMouseDown(QPointF at) {
    if (!settings_.flag(Settings::Key::taskbarEnabled) ||
        !settings_.flag(Settings::Key::taskbarMinimizeHidesEnabled))
        return false;
    watch_.cancel();
    if (auto pid = minimizeButtonOwner(at)) {
        service<Scheduler>().async([pid = *pid, &thumbnails = thumbnails_] { hideToPanel(pid, thumbnails); });
        return true;
    }
    // The window manager's button minimises the one window; the rest of its application follows.
    // The click cannot be held back there, so it passes.
    if (auto window = TitleBarButtonWatch::titleBarWindow(at); window && mayHide(window->pid))
        watch_.watch(window->number,
                     [pid = window->pid, &thumbnails = thumbnails_] { hideToPanel(pid, thumbnails); });
    return false;
}

} // namespace tovrika
