#pragma once
// The bar's services as installed now, for tests that make a bar over the registry's world.
#include "platform/Accessibility.h"
#include "platform/Appearance.h"
#include "platform/ApplicationHost.h"
#include "platform/Applications.h"
#include "platform/Defaults.h"
#include "platform/DockWindows.h"
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/LauncherBadges.h"
#include "platform/NotificationCenter.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/StatusBar.h"
#include "platform/StatusItems.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarServices.h"
#include "taskbar/VpnTrayBridge.h"

#include <memory>

namespace tovrika::test {

inline TaskbarServices installedTaskbarServices() {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Workspace>(),
            platform::service<platform::Defaults>(),
            platform::service<platform::NotificationCenter>(),
            r.find<platform::Accessibility>(),
            r.find<platform::Appearance>(),
            r.find<platform::ApplicationHost>(),
            r.find<platform::Applications>(),
            r.find<platform::DistributedNotifications>(),
            r.find<platform::DockWindows>(),
            r.find<platform::EventTaps>(),
            r.find<platform::GlobalPointer>(),
            r.find<platform::LauncherBadges>(),
            r.find<platform::Processes>(),
            r.find<platform::Screens>(),
            r.find<platform::StatusBar>(),
            r.find<platform::StatusItems>(),
            r.find<platform::WindowServer>()};
}

// A bridge over the registry's world.
inline std::unique_ptr<VpnTrayBridge> installedVpnBridge(const Settings& settings) {
    return std::make_unique<VpnTrayBridge>(settings, platform::service<platform::Scheduler>(),
                                           platform::service<platform::Workspace>(),
                                           platform::service<platform::NotificationCenter>(),
                                           platform::services().find<platform::DistributedNotifications>());
}

} // namespace tovrika::test
