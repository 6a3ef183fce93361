#include "windows/MinimizeToPanel.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "windows/TaskbarThumbnails.h"

namespace tovrika {

using namespace platform;

const QSet<QString>& MinimizeToPanel::blacklistedBundleIDs() {
    // A constant table, built once.
    static const QSet<QString> ids = {"com.apple.finder", "com.apple.dock", "com.apple.loginwindow"};
    return ids;
}

namespace {
bool titleBarHolds(const WindowElement& window, QPointF at) {
    if (window.titleBarHeight <= 0) return false;
    const double y = at.y() - window.frame.top();
    return at.x() >= window.frame.left() && at.x() < window.frame.right() && y >= 0 &&
           y < window.titleBarHeight;
}
// Notices kept for presses read late: a burst of window changes stays far below this.
constexpr size_t recentLimit = 64;
} // namespace

TitleBarButtonWatch::TitleBarButtonWatch(WindowChange change, Accessibility* accessibility,
                                         Scheduler& scheduler)
    : change_(change), accessibility_(accessibility), scheduler_(scheduler) {
    // Observed from the start: a press read late looks back at what already happened.
    if (accessibility_)
        observer_ = accessibility_->addWindowChangeObserver(
            [this](const WindowElement& window, WindowChange c) { changed(window, c); });
}

TitleBarButtonWatch::~TitleBarButtonWatch() {
    if (accessibility_) accessibility_->removeWindowChangeObserver(observer_);
}

std::optional<WindowElement> TitleBarButtonWatch::titleBarWindow(QPointF at) const {
    auto* ax = accessibility_;
    if (!ax) return std::nullopt;
    auto window = ax->windowAtPoint(at);
    if (!window || !titleBarHolds(*window, at)) return std::nullopt;
    return window;
}

void TitleBarButtonWatch::press(QPointF at, Accepts accepts, Then then, double seconds) {
    then_ = nullptr;
    if (!accessibility_) return;
    const auto window = titleBarWindow(at);
    if (window && !accepts(*window)) return;
    point_ = at;
    target_ = window ? window->number : 0;
    deadline_ = scheduler_.now() + (window ? seconds : lateSeconds);
    accepts_ = std::move(accepts);
    then_ = std::move(then);
    if (window) return;
    const double since = scheduler_.now() - lateSeconds;
    for (auto it = recent_.rbegin(); it != recent_.rend() && it->at >= since; ++it) {
        if (!matches(it->window)) continue;
        // Not inside the caller, which may be the event tap.
        scheduler_.async([then = std::move(then_), w = it->window, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired()) then(w);
        });
        then_ = nullptr;
        return;
    }
}

bool TitleBarButtonWatch::matches(const WindowElement& window) const {
    // The window under the press was taken when it was pressed.
    if (target_) return window.number == target_;
    return titleBarHolds(window, point_) && accepts_(window);
}

void TitleBarButtonWatch::changed(const WindowElement& window, WindowChange change) {
    if (change != change_) return;
    const double now = scheduler_.now();
    recent_.push_back({window, now});
    while (!recent_.empty() && (recent_.size() > recentLimit || recent_.front().at < now - lateSeconds))
        recent_.pop_front();
    if (!then_ || !matches(window)) return;
    auto then = std::move(then_);
    then_ = nullptr;
    if (now <= deadline_) {
        then(window);
        return;
    }
    log(QString("Tovrika: title bar: window %1 changed %2 s after the watch on its press ended")
            .arg(window.number)
            .arg(now - deadline_, 0, 'f', 2));
}

namespace {
void hideToPanel(qint64 pid, TaskbarThumbnails& thumbnails, Workspace& workspace) {
    bool running = false;
    for (const RunningApplication& app : workspace.runningApplications())
        running = running || (app.pid == pid && !app.terminated);
    if (!running) return;
    // The previews show the windows as they were when the application went away.
    thumbnails.warmWindows(pid, [pid, &workspace] { workspace.hide(pid); });
}
} // namespace

bool MinimizeToPanel::mayHide(qint64 pid) const {
    if (pid < 1 || pid == processes_.currentPid()) return false;
    for (const RunningApplication& app : workspace_.runningApplications()) {
        if (app.pid != pid || app.terminated) continue;
        if (!app.bundleIdentifier.isEmpty() && blacklistedBundleIDs().contains(app.bundleIdentifier))
            return false;
        return app.activationPolicy == ActivationPolicy::Regular;
    }
    return false;
}

std::optional<qint64> MinimizeToPanel::minimizeButtonOwner(QPointF at) const {
    auto* ax = accessibility_;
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
        scheduler_.async([pid = *pid, &thumbnails = thumbnails_, &workspace = workspace_] {
            hideToPanel(pid, thumbnails, workspace);
        });
        return true;
    }
    // The window manager's button minimises the one window; the rest of its application follows.
    // The click cannot be held back there, so it passes.
    watch_.press(
        at, [this](const WindowElement& window) { return mayHide(window.pid); },
        [&thumbnails = thumbnails_, &workspace = workspace_](const WindowElement& window) {
            hideToPanel(window.pid, thumbnails, workspace);
        });
    return false;
}

} // namespace tovrika
