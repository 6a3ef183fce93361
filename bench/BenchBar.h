#pragma once
// The taskbar and what it is made with, over the installed world, for the bar's benchmarks.
#include "app/Settings.h"
#include "platform/sim/SimWorld.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

namespace tovrika {

// Dropped before the world is.
struct BenchBar {
    BenchBar(platform::sim::SimWorld& world, TaskbarParts parts)
        : settings(*world.defaults), vpn(settings), panel(settings, vpn, std::move(parts)) {}
    Settings settings;
    VpnTrayBridge vpn;
    TaskbarPanel panel;
};

} // namespace tovrika
