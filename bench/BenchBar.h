#pragma once
// The taskbar and what it is made with, over the installed world, for the bar's benchmarks.
#include "app/Settings.h"
#include "platform/sim/SimWorld.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

namespace tovrika {

// Dropped before the world is.
struct BenchBar {
    BenchBar(platform::sim::SimWorld& world, TaskbarParts parts)
        : settings(*world.defaults, *world.notifications),
          vpn(settings, *world.scheduler, *world.workspace, *world.notifications, world.distributed.get()),
          parts(settings, vpn, test::installedTaskbarServices(), std::move(parts)), panel(this->parts) {}
    Settings settings;
    VpnTrayBridge vpn;
    TaskbarComponents parts;
    TaskbarPanel panel;
};

} // namespace tovrika
