#include "windows/CloseButtonQuitter.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

namespace tovrika {

using namespace platform;

namespace {
std::optional<RunningApplication> runningApp(qint64 pid) {
    for (const RunningApplication& app : service<Workspace>().runningApplications())
        if (app.pid == pid && !app.terminated) return app;
    return std::nullopt;
}
} // namespace

const QSet<QString>& CloseButtonQuitter::blacklistedBundleIDs() {
    // A constant table, built once.
    static const QSet<QString> ids = {"com.apple.finder", "com.apple.systempreferences", "com.apple.dock",
                                      "com.apple.loginwindow"};
    return ids;
}

std::optional<int> CloseButtonQuitter::countStandardWindows(qint64 pid) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return std::nullopt;
    auto list = ax->readableWindows(pid);
    if (!list) return std::nullopt;
    int n = 0;
    for (const WindowElement& w : *list)
        n += w.standard ? 1 : 0;
    return n;
}

std::optional<qint64> CloseButtonQuitter::pidIfClosingLastWindow(QPointF at) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return std::nullopt;
    auto hit = ax->elementAtPoint(at, 1.0);
    if (!hit || hit->role != ElementRole::closeButton || hit->pid <= 0) return std::nullopt;
    return candidate(hit->pid);
}

namespace {
// `seen` is the application as it was at the click: where applications are known by their windows
// (X11), one whose last window has gone is no longer listed, though it still runs.
void quitIfNoWindowLeft(qint64 pid, std::optional<RunningApplication> seen = std::nullopt) {
    service<Scheduler>().after(0.3, [pid, seen] {
        auto app = runningApp(pid);
        if (!app) app = seen;
        if (!app) return;
        // A list that cannot be read says nothing about whether the window closed: a busy
        // application is not asked to quit on a guess.
        auto count = CloseButtonQuitter::countStandardWindows(pid);
        if (!count || *count != 0) return;
        log(QString("Tovrika: red ✕ closed last window of %1 (pid=%2) — terminating")
                .arg(app->bundleIdentifier.isEmpty() ? "?" : app->bundleIdentifier)
                .arg(pid));
        service<Workspace>().terminate(pid);
    });
}
} // namespace

std::optional<qint64> CloseButtonQuitter::candidate(qint64 pid) {
    auto app = runningApp(pid);
    if (!app) return std::nullopt;
    if (app->bundleIdentifier == service<Bundle>().identifier()) return std::nullopt;
    if (!app->bundleIdentifier.isEmpty() && blacklistedBundleIDs().contains(app->bundleIdentifier))
        return std::nullopt;
    if (app->activationPolicy != ActivationPolicy::Regular) return std::nullopt;
    auto count = countStandardWindows(pid);
    if (count && *count < 2) return pid;
    return std::nullopt;
}

void CloseButtonQuitter::handleMouseDown(QPointF at) {
    service<Scheduler>().async([this, at, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        watch_.cancel();
        if (auto pid = pidIfClosingLastWindow(at)) {
            quitIfNoWindowLeft(*pid);
            return;
        }
        // The window manager's close button: the application is asked to quit once the window
        // has gone, whenever that is within the watch.
        auto window = TitleBarButtonWatch::titleBarWindow(at);
        if (!window || !candidate(window->pid)) return;
        watch_.watch(window->number,
                     [pid = window->pid, app = runningApp(window->pid)] { quitIfNoWindowLeft(pid, app); });
    });
}

} // namespace tovrika
