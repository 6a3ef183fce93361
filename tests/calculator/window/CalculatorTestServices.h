#pragma once
// The calculator windows' services as the program hands them in, read from the world installed now.
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"
#include "platform/Workspace.h"

namespace tovrika::test {

// The calculator's services as the program hands them in, from the world installed now, with the
// test's own main menu.
inline CalculatorServices calculatorServices(MainMenu& mainMenu) {
    return {platform::service<platform::Defaults>(),
            platform::service<platform::Scheduler>(),
            platform::service<platform::ApplicationHost>(),
            platform::service<platform::Screens>(),
            platform::service<platform::Workspace>(),
            mainMenu,
            platform::services().find<platform::DistributedNotifications>(),
            platform::services().find<platform::Bundle>(),
            platform::services().find<platform::SessionInstances>()};
}

} // namespace tovrika::test
