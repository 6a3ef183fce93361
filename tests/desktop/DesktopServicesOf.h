#pragma once
// The desktop tweaks' services as the test's world has installed them.
#include "desktop/DesktopProvider.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/FolderIcons.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/UiElements.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace tovrika::test {

inline DesktopServices installedDesktopServices() {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Defaults>(),
            platform::service<platform::DistributedNotifications>(),
            r.find<platform::NotificationCenter>(),
            r.find<platform::PowerManagement>(),
            r.find<platform::ScrollDirections>(),
            r.find<platform::GlobalPointer>(),
            r.find<platform::Workspace>(),
            r.find<platform::Screens>(),
            r.find<platform::UiElements>(),
            r.find<platform::FolderIcons>(),
            r.find<platform::Accessibility>(),
            r.find<platform::WindowServer>()};
}

inline FolderPeek::Services installedPeekServices() {
    auto& r = platform::services();
    return {r.find<platform::Scheduler>(), r.find<platform::GlobalPointer>(), r.find<platform::Workspace>(),
            r.find<platform::Screens>(), r.find<platform::UiElements>()};
}

inline FinderWindowWatcher::Services installedWatcherServices() {
    auto& r = platform::services();
    return {r.find<platform::Workspace>(), r.find<platform::Accessibility>(), r.find<platform::Scheduler>(),
            r.find<platform::WindowServer>(), r.find<platform::UiElements>()};
}

} // namespace tovrika::test
