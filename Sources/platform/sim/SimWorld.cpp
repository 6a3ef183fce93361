#include "platform/sim/SimWorld.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/Services.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimFolderIcons.h"
#include "platform/sim/SimInputSources.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimPowerManagement.h"
#include "platform/sim/SimSounds.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimStatusItems.h"
#include "platform/sim/SimUrlEvents.h"

namespace tovrika::platform::sim {

SimWorld::SimWorld()
    : windowSystem(*scheduler), power(std::make_shared<SimPowerManagement>()),
      eventTaps(std::make_shared<SimEventTaps>(permissions.get())),
      inputSources(std::make_shared<SimInputSources>(scheduler.get())),
      pasteboard(std::make_shared<SimPasteboard>()), loginItems(std::make_shared<SimLoginItems>()),
      urlEvents(std::make_shared<SimUrlEvents>()), statusItems(std::make_shared<SimStatusItems>()),
      folderIcons(std::make_shared<SimFolderIcons>()), statusBar(std::make_shared<SimStatusBar>()),
      sounds(std::make_shared<SimSounds>()) {}

void SimWorld::install() {
    Registry& r = services();
    r.clear();
    r.install<Defaults>(defaults);
    r.install<Scheduler>(scheduler);
    r.install<Log>(log);
    setProcessLog(log);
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
        *bundle,       *log,         *defaults,      *scheduler,         *processes, *permissions,
        *distributed,  *application, *notifications, *workspace,         *power,     *eventTaps,
        *inputSources, *pasteboard,  *loginItems,    *urlEvents,         *instances, *launcherBadges,
        *statusItems,  *folderIcons, *applications,  *w.appearance,      *w.power,   *w.fileManager,
        *w.screens,    *w.windows,   *w.windows,     *w.pointer,         *w.docks,   *statusBar,
        *sounds,       nullptr,      nullptr,        w.codeFields.get(),
    };
}

} // namespace tovrika::platform::sim
