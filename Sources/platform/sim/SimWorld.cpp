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

} // namespace tovrika::platform::sim
