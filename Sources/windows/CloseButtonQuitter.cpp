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
// How long an application that left the list is still known by its number.
constexpr double goneSeconds = 3.0;
// How long after a close the window manager may still list the closed window.
constexpr double listLagSeconds = 3.0;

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

CloseButtonQuitter::CloseButtonQuitter(Accessibility* accessibility, Scheduler& scheduler,
                                       Workspace& workspace, Bundle& bundle)
    : accessibility_(accessibility), scheduler_(scheduler), workspace_(workspace), bundle_(bundle),
      watch_(WindowChange::closed, accessibility, scheduler) {
    workspaceObserver_ =
        workspace_.addObserver([this](Workspace::Event event, const RunningApplication& app) {
            if (event != Workspace::Event::terminated || app.pid <= 0) return;
            const double now = scheduler_.now();
            for (auto it = gone_.begin(); it != gone_.end();)
                it = now - it->at > goneSeconds ? gone_.erase(it) : std::next(it);
            gone_.insert(app.pid, {app, now});
            // The window manager has let go of its last window: the check that found it still
            // listed is made again.
            auto waiting = awaitingList_.find(app.pid);
            if (waiting == awaitingList_.end()) return;
            const Gone known = waiting.value();
            awaitingList_.erase(waiting);
            if (now <= known.at) check(app.pid, known.app, false);
        });
}

CloseButtonQuitter::~CloseButtonQuitter() {
    workspace_.removeObserver(workspaceObserver_);
}

std::optional<RunningApplication> CloseButtonQuitter::application(qint64 pid) const {
    for (const RunningApplication& app : workspace_.runningApplications())
        if (app.pid == pid && !app.terminated) return app;
    auto it = gone_.find(pid);
    if (it != gone_.end() && scheduler_.now() - it->at <= goneSeconds) return it->app;
    return std::nullopt;
}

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

void CloseButtonQuitter::quitIfNoWindowLeft(qint64 pid) {
    // Taken now: where applications are known by their windows, the check may find it gone from
    // the list before the notice that it left has come.
    auto known = application(pid);
    scheduler_.after(0.3, [this, pid, known, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        auto app = application(pid);
        if (!app) app = known;
        if (!app) {
            log(QString("Tovrika: close button: pid=%1 is not known — not asked to quit").arg(pid));
            return;
        }
        check(pid, *app, true);
    });
}

void CloseButtonQuitter::check(qint64 pid, const RunningApplication& app, bool mayWaitForList) {
    // A list that cannot be read says nothing about whether the window closed: a busy
    // application is not asked to quit on a guess.
    auto count = countStandardWindows(pid);
    if (!count) {
        log(QString("Tovrika: close button: the windows of pid=%1 cannot be read — not asked to quit")
                .arg(pid));
        return;
    }
    if (*count != 0) {
        log(QString("Tovrika: close button: pid=%1 still shows %2 window(s) — %3")
                .arg(pid)
                .arg(*count)
                .arg(mayWaitForList ? "asked to quit if they leave the list soon" : "not asked to quit"));
        if (!mayWaitForList) return;
        // A window manager lists a closed window until it has let go of it, later on a busy
        // desktop; the check is made again when the application leaves the list.
        const double now = scheduler_.now();
        for (auto it = awaitingList_.begin(); it != awaitingList_.end();)
            it = it->at < now ? awaitingList_.erase(it) : std::next(it);
        awaitingList_.insert(pid, {app, now + listLagSeconds});
        return;
    }
    log(QString("Tovrika: red ✕ closed last window of %1 (pid=%2) — terminating")
            .arg(app.bundleIdentifier.isEmpty() ? "?" : app.bundleIdentifier)
            .arg(pid));
    workspace_.terminate(pid);
}

std::optional<qint64> CloseButtonQuitter::candidate(qint64 pid) const {
    auto app = application(pid);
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
        watch_.press(
            at, [this](const WindowElement& window) { return candidate(window.pid).has_value(); },
            [this](const WindowElement& window) { quitIfNoWindowLeft(window.pid); });
    });
}

} // namespace tovrika
