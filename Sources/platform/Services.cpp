#include "platform/Services.h"
#include "platform/PlatformServices.h"

namespace tovrika::platform {

Registry& services() {
    static Registry registry; // static: the one registry that every world is installed into
    return registry;
}

PlatformServices installedPlatformServices() {
    const Registry& r = services();
    return PlatformServices{
        r.get<Bundle>(),
        r.get<Log>(),
        r.get<Defaults>(),
        r.get<Scheduler>(),
        r.get<Processes>(),
        r.get<Permissions>(),
        r.get<DistributedNotifications>(),
        r.get<ApplicationHost>(),
        r.get<NotificationCenter>(),
        r.get<Workspace>(),
        r.get<PowerManagement>(),
        r.get<EventTaps>(),
        r.get<InputSources>(),
        r.get<Pasteboard>(),
        r.get<LoginItems>(),
        r.get<UrlEvents>(),
        r.get<SessionInstances>(),
        r.get<LauncherBadges>(),
        r.get<StatusItems>(),
        r.get<FolderIcons>(),
        r.get<Applications>(),
        r.get<Appearance>(),
        r.get<SessionPower>(),
        r.get<FileManager>(),
        r.get<Screens>(),
        r.get<WindowServer>(),
        r.get<Accessibility>(),
        r.get<GlobalPointer>(),
        r.get<DockWindows>(),
        r.get<StatusBar>(),
        r.get<Sounds>(),
        r.find<ScrollDirections>(),
        r.find<UiElements>(),
    };
}

} // namespace tovrika::platform
