#include "windows/MinimizeToPanel.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "windows/TaskbarThumbnails.h"

namespace tovrika {

using namespace platform;

const QSet<QString>& MinimizeToPanel::blacklistedBundleIDs() {
    static const QSet<QString> ids = {"com.apple.finder", "com.apple.dock", "com.apple.loginwindow"};
    return ids;
}

std::optional<qint64> MinimizeToPanel::minimizeButtonOwner(QPointF at) {
    auto* ax = services().find<Accessibility>();
    if (!ax) return std::nullopt;
    auto hit = ax->elementAtPoint(service<Screens>().coordinateSpace().globalToTopLeft(at), hitTestTimeout);
    if (!hit || hit->role != ElementRole::minimizeButton || hit->pid < 1) return std::nullopt;
    if (hit->pid == service<Processes>().currentPid()) return std::nullopt;
    for (const RunningApplication& app : service<Workspace>().runningApplications()) {
        if (app.pid != hit->pid || app.terminated) continue;
        if (!app.bundleIdentifier.isEmpty() && blacklistedBundleIDs().contains(app.bundleIdentifier))
            return std::nullopt;
        if (app.activationPolicy != ActivationPolicy::Regular) return std::nullopt;
        return app.pid;
    }
    return std::nullopt;
}

bool MinimizeToPanel::handleMouseDown(QPointF at) {
    const Settings& settings = Settings::shared();
    if (!settings.flag(Settings::Key::taskbarEnabled, false) ||
        !settings.flag(Settings::Key::taskbarMinimizeHidesEnabled, true))
        return false;
    auto pid = minimizeButtonOwner(at);
    if (!pid) return false;
    service<Scheduler>().async([pid = *pid] {
        bool running = false;
        for (const RunningApplication& app : service<Workspace>().runningApplications())
            running = running || (app.pid == pid && !app.terminated);
        if (!running) return;
        // The previews show the windows as they were when the application went away.
        TaskbarThumbnails::shared().warmWindows(pid, [pid] { service<Workspace>().hide(pid); });
    });
    return true;
}

} // namespace tovrika
