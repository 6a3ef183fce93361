#pragma once
// One simulated world: every base service in memory, installed into the registry together.
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/SimLauncherBadges.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/SimSessionInstances.h"
#include "platform/sim/SimWindowSystem.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/VirtualScheduler.h"
#include <memory>

namespace tovrika::platform {
struct PlatformServices;
}

namespace tovrika::platform::sim {

class SimPowerManagement;
class SimEventTaps;
class SimInputSources;
class SimPasteboard;
class SimLoginItems;
class SimUrlEvents;
class SimStatusItems;
class SimFolderIcons;
class SimStatusBar;
class SimSounds;

struct SimWorld {
    SimWorld();

    std::shared_ptr<SimDefaults> defaults = std::make_shared<SimDefaults>();
    std::shared_ptr<VirtualScheduler> scheduler = std::make_shared<VirtualScheduler>();
    std::shared_ptr<SimLog> log = std::make_shared<SimLog>();
    std::shared_ptr<SimBundle> bundle = std::make_shared<SimBundle>();
    std::shared_ptr<SimPermissions> permissions = std::make_shared<SimPermissions>();
    std::shared_ptr<SimProcesses> processes = std::make_shared<SimProcesses>();
    std::shared_ptr<SimDistributedNotifications> distributed =
        std::make_shared<SimDistributedNotifications>();
    std::shared_ptr<SimApplicationHost> application = std::make_shared<SimApplicationHost>();
    std::shared_ptr<NotificationCenter> notifications = std::make_shared<NotificationCenter>();
    std::shared_ptr<SimWorkspace> workspace = std::make_shared<SimWorkspace>();
    std::shared_ptr<SimSessionInstances> instances = std::make_shared<SimSessionInstances>();
    SimWindowSystem windowSystem;
    std::shared_ptr<SimLauncherBadges> launcherBadges = std::make_shared<SimLauncherBadges>();
    std::shared_ptr<SimApplications> applications = std::make_shared<SimApplications>();

    // The services a test installs itself when it needs them (a tap, a layout, the tray, ...):
    // not in the registry, so that code finding none still finds none, but there for a class that
    // is made with the world's services.
    std::shared_ptr<SimPowerManagement> power;
    std::shared_ptr<SimEventTaps> eventTaps;
    std::shared_ptr<SimInputSources> inputSources;
    std::shared_ptr<SimPasteboard> pasteboard;
    std::shared_ptr<SimLoginItems> loginItems;
    std::shared_ptr<SimUrlEvents> urlEvents;
    std::shared_ptr<SimStatusItems> statusItems;
    std::shared_ptr<SimFolderIcons> folderIcons;
    std::shared_ptr<SimStatusBar> statusBar;
    std::shared_ptr<SimSounds> sounds;

    // Clears the registry and installs this world's services.
    void install();
    // This world's services, as the program's installer answers its own; no scroll directions and
    // no accessibility bus (platform/PlatformServices.h).
    PlatformServices platformServices() const;
};

} // namespace tovrika::platform::sim
