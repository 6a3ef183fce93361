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

namespace tovrika::platform::sim {

struct SimWorld {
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

    // Clears the registry and installs this world's services.
    void install();
};

} // namespace tovrika::platform::sim
