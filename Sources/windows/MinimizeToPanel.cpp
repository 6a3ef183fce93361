#include "windows/MinimizeToPanel.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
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

std::optional<WindowElement> TitleBarButtonWatch::titleBarWindow(QPointF at) const {
    auto* ax = accessibility_;
    if (!ax) return std::nullopt;
    auto window = ax->windowAtPoint(at);
    if (!window || window->titleBarHeight <= 0) return std::nullopt;
    const double y = at.y() - window->frame.top();
    if (y < 0 || y >= window->titleBarHeight) return std::nullopt;
    return window;
}

TitleBarButtonWatch::~TitleBarButtonWatch() {
    if (observed_) observed_->removeWindowChangeObserver(observer_);
}

void TitleBarButtonWatch::watch(WindowNumber window, std::function<void()> then, double seconds) {
    auto* ax = accessibility_;
    if (!ax) return;
    if (ax != observed_) {
        observed_ = ax;
        observer_ = ax->addWindowChangeObserver(
            [this](WindowNumber number, qint64, WindowChange change) { changed(number, change); });
    }
    window_ = window;
    deadline_ = scheduler_.now() + seconds;
    then_ = std::move(then);
}

void TitleBarButtonWatch::changed(WindowNumber window, WindowChange change) {
    if (change != change_ || window != window_ || !then_) return;
    auto then = std::move(then_);
    then_ = nullptr;
    window_ = 0;
    if (scheduler_.now() <= deadline_) then();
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
    if (auto window = watch_.titleBarWindow(at); window && mayHide(window->pid))
        watch_.watch(window->number, [pid = window->pid, &thumbnails = thumbnails_, &workspace = workspace_] {
            hideToPanel(pid, thumbnails, workspace);
        });
    return false;
}

} // namespace tovrika
