#include "windows/CloseButtonQuitter.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

namespace tovrika {

using namespace platform;

namespace {
std::optional<RunningApplication> runningApp(Workspace& workspace, qint64 pid) {
    for (const RunningApplication& app : workspace.runningApplications())
        if (app.pid == pid && !app.terminated) return app;
    return std::nullopt;
}

// Nothing when the application's window list cannot be read.
std::optional<int> standardWindowCount(Accessibility* ax, qint64 pid) {
    if (!ax) return std::nullopt;
    auto list = ax->readableWindows(pid);
    if (!list) return std::nullopt;
    int n = 0;
    for (const WindowElement& w : *list)
        n += w.standard ? 1 : 0;
    return n;
}
} // namespace

const QSet<QString>& CloseButtonQuitter::blacklistedBundleIDs() {
    // A constant table, built once.
    static const QSet<QString> ids = {"com.apple.finder", "com.apple.systempreferences", "com.apple.dock",
                                      "com.apple.loginwindow"};
    return ids;
}

std::optional<int> CloseButtonQuitter::countStandardWindows(qint64 pid) const {
    return standardWindowCount(accessibility_, pid);
}

std::optional<qint64> CloseButtonQuitter::pidIfClosingLastWindow(QPointF at) const {
    auto* ax = accessibility_;
    if (!ax) return std::nullopt;
    auto hit = ax->elementAtPoint(at, 1.0);
    if (!hit || hit->role != ElementRole::closeButton || hit->pid <= 0) return std::nullopt;
    return candidate(hit->pid);
}

// `seen` is the application as it was at the click: where applications are known by their windows
// (X11), one whose last window has gone is no longer listed, though it still runs.
void CloseButtonQuitter::quitIfNoWindowLeft(qint64 pid, std::optional<RunningApplication> seen) {
    scheduler_.after(0.3, [pid, seen, ax = accessibility_, &workspace = workspace_] {
        auto app = runningApp(workspace, pid);
        if (!app) app = seen;
        if (!app) return;
        // A list that cannot be read says nothing about whether the window closed: a busy
        // application is not asked to quit on a guess.
        auto count = standardWindowCount(ax, pid);
        if (!count || *count != 0) return;
        log(QString("Tovrika: red ✕ closed last window of %1 (pid=%2) — terminating")
                .arg(app->bundleIdentifier.isEmpty() ? "?" : app->bundleIdentifier)
                .arg(pid));
        workspace.terminate(pid);
    });
}

std::optional<qint64> CloseButtonQuitter::candidate(qint64 pid) const {
    auto app = runningApp(workspace_, pid);
    if (!app) return std::nullopt;
    if (app->bundleIdentifier == bundle_.identifier()) return std::nullopt;
    if (!app->bundleIdentifier.isEmpty() && blacklistedBundleIDs().contains(app->bundleIdentifier))
        return std::nullopt;
    if (app->activationPolicy != ActivationPolicy::Regular) return std::nullopt;
    auto count = countStandardWindows(pid);
    if (count && *count < 2) return pid;
    return std::nullopt;
}

void CloseButtonQuitter::handleMouseDown(QPointF at) {
    scheduler_.async([this, at, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        watch_.cancel();
        if (auto pid = pidIfClosingLastWindow(at)) {
            quitIfNoWindowLeft(*pid);
            return;
        }
        // The window manager's close button: the application is asked to quit once the window
        // has gone, whenever that is within the watch.
        auto window = watch_.titleBarWindow(at);
        if (!window || !candidate(window->pid)) return;
        watch_.watch(window->number, [this, pid = window->pid, app = runningApp(workspace_, window->pid)] {
            quitIfNoWindowLeft(pid, app);
        });
    });
}

} // namespace tovrika
