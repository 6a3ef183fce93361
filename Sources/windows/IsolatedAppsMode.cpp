#include "windows/IsolatedAppsMode.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/WindowServer.h"
#include "windows/ComposerGroups.h"
#include "windows/TaskbarThumbnails.h"

namespace tovrika {

using namespace platform;

void IsolatedAppsMode::setEnabled(bool enabled) {
    if (enabled) {
        start();
        return;
    }
    // What the mode hid or minimised stays so.
    if (observer_) workspace_.removeObserver(*observer_);
    observer_.reset();
}

void IsolatedAppsMode::start() {
    if (observer_) return;
    std::weak_ptr<int> alive = alive_;
    observer_ = workspace_.addObserver([this, alive](Workspace::Event e, const RunningApplication& app) {
        if (!alive.expired() && e == Workspace::Event::activated && app.pid > 0) appActivated(app);
    });
    if (auto front = workspace_.frontmostApplication()) appActivated(*front);
}

void IsolatedAppsMode::appActivated(const RunningApplication& app) {
    const qint64 own = processes_.currentPid();
    if (app.activationPolicy != ActivationPolicy::Regular || app.pid == own) return;
    const auto entries = thumbnails_.windowEntries(app.pid);
    const bool anyMinimized =
        std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.minimized; });
    if (anyMinimized)
        if (auto* ax = accessibility_)
            for (const auto& e : entries)
                if (e.hasElement) ax->setMinimized(e.windowID, false);
    QStringList group;
    if (!app.bundleIdentifier.isEmpty())
        for (const QStringList& g : composerGroups(settings_))
            if (g.contains(app.bundleIdentifier)) {
                group = g;
                break;
            }
    for (const RunningApplication& other : workspace_.runningApplications()) {
        if (other.activationPolicy != ActivationPolicy::Regular || other.pid == app.pid || other.pid == own ||
            other.hidden || other.terminated)
            continue;
        if (!other.bundleIdentifier.isEmpty() && group.contains(other.bundleIdentifier)) continue;
        hideWithSnapshot(other);
    }
}

void IsolatedAppsMode::hideWithSnapshot(const RunningApplication& app) {
    auto& thumbnails = thumbnails_;
    const auto entries = thumbnails.windowEntries(app.pid);
    const bool allCached =
        !entries.isEmpty() && std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
            return thumbnails.thumbnailCache().contains(e.windowID);
        });
    if (allCached) {
        hideStep(app.pid);
        return;
    }
    // The refresh or 0.12 s, whichever comes first, hides; the other does nothing.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<int> alive = alive_;
    auto once = [this, alive, done, pid = app.pid] {
        if (alive.expired() || std::exchange(*done, true)) return;
        hideStep(pid);
    };
    thumbnails.warmWindows(app.pid, once);
    scheduler_.after(0.12, once);
}

void IsolatedAppsMode::hideStep(qint64 pid) {
    if (hasFloatingWindows(pid) && minimizeStandardWindows(pid)) return;
    workspace_.hide(pid);
}

bool IsolatedAppsMode::hasFloatingWindows(qint64 pid) const {
    auto* server = windowServer_;
    if (!server) return false;
    for (const WindowInfo& w : server->windowList(true))
        if (w.ownerPid == pid && w.layer > 0) return true;
    return false;
}

bool IsolatedAppsMode::minimizeStandardWindows(qint64 pid) {
    auto* ax = accessibility_;
    if (!ax) return false;
    bool any = false;
    for (const WindowElement& w : ax->windows(pid)) {
        if (!w.standard || w.minimized) continue;
        any = ax->setMinimized(w.number, true) || any;
    }
    return any;
}

} // namespace tovrika
