#pragma once

namespace tovrika {

namespace platform {
class Accessibility;
class Bundle;
class Defaults;
class DistributedNotifications;
class GlobalPointer;
class Permissions;
class Processes;
class Scheduler;
class Screens;
class WindowServer;
class Workspace;
} // namespace platform

// The platform services window management uses; a pointer may be null where the session has no
// such service.
struct WindowsServices {
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    platform::Screens& screens;
    platform::Processes& processes;
    platform::Permissions& permissions;
    platform::Bundle& bundle;
    platform::Defaults& defaults;
    platform::Accessibility* accessibility = nullptr;
    platform::WindowServer* windowServer = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    platform::DistributedNotifications* notifications = nullptr;
};

} // namespace tovrika
