#pragma once
// The settings window's services as installed now, for tests that make the window over the
// registry's world, showing the menus of the test's own main menu.
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/LoginItems.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "settings/SettingsServices.h"

namespace tovrika::test {

inline SettingsServices installedSettingsServices(MainMenu& mainMenu) {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::ApplicationHost>(),
            platform::service<platform::Workspace>(),
            mainMenu,
            r.find<platform::Processes>(),
            r.find<platform::EventTaps>(),
            r.find<platform::LoginItems>(),
            r.find<platform::Bundle>(),
            r.find<platform::Defaults>()};
}

} // namespace tovrika::test
