#include "platform/sim/SimWorld.h"
#include "platform/Services.h"

namespace tovrika::platform::sim {

void SimWorld::install() {
    Registry& r = services();
    r.clear();
    r.install<Defaults>(defaults);
    r.install<Scheduler>(scheduler);
    r.install<Log>(log);
    r.install<Bundle>(bundle);
    r.install<Permissions>(permissions);
    r.install<Processes>(processes);
    r.install<DistributedNotifications>(distributed);
    r.install<ApplicationHost>(application);
    r.install<NotificationCenter>(notifications);
    r.install<Workspace>(workspace);
    instances->pid = processes->pid;
    r.install<SessionInstances>(instances);
    windowSystem.install();
    r.install<LauncherBadges>(launcherBadges);
    r.install<Applications>(applications);
}

PlatformServices SimWorld::platformServices() const {
    const SimWindowSystem& w = windowSystem;
    return PlatformServices{
        *bundle,       *log,         *defaults,      *scheduler,    *processes, *permissions,
        *distributed,  *application, *notifications, *workspace,    *power,     *eventTaps,
        *inputSources, *pasteboard,  *loginItems,    *urlEvents,    *instances, *launcherBadges,
        *statusItems,  *folderIcons, *applications,  *w.appearance, *w.power,   *w.fileManager,
        *w.screens,    *w.windows,   *w.windows,     *w.pointer,    *w.docks,   *statusBar,
        *sounds,       nullptr,      nullptr,
    };
}

} // namespace tovrika::platform::sim
