#pragma once
// Window management's services as the test has installed them.
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "windows/WindowsProvider.h"

namespace tovrika::test {

inline WindowsServices installedWindowsServices() {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Workspace>(),
            platform::service<platform::Screens>(),
            platform::service<platform::Processes>(),
            platform::service<platform::Permissions>(),
            platform::service<platform::Bundle>(),
            platform::service<platform::Defaults>(),
            r.find<platform::Accessibility>(),
            r.find<platform::WindowServer>(),
            r.find<platform::GlobalPointer>(),
            r.find<platform::DistributedNotifications>()};
}

} // namespace tovrika::test
