#pragma once
// The platform services the bar's parts use, handed to the bar by whoever makes it; each part is
// given its own from here. A pointer is a service the bar copes without.
namespace tovrika {

namespace platform {
class Accessibility;
class Appearance;
class ApplicationHost;
class Applications;
class Defaults;
class DistributedNotifications;
class DockWindows;
class EventTaps;
class GlobalPointer;
class LauncherBadges;
class NotificationCenter;
class Processes;
class Scheduler;
class Screens;
class StatusBar;
class StatusItems;
class WindowServer;
class Workspace;
} // namespace platform

struct TaskbarServices {
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    platform::Defaults& defaults;
    // In-process: the settings' changes and the VPN tray's.
    platform::NotificationCenter& notificationCenter;
    platform::Accessibility* accessibility = nullptr;
    platform::Appearance* appearance = nullptr;
    platform::ApplicationHost* applicationHost = nullptr;
    platform::Applications* applications = nullptr;
    platform::DistributedNotifications* notifications = nullptr;
    platform::DockWindows* docks = nullptr;
    platform::EventTaps* eventTaps = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    platform::LauncherBadges* launcherBadges = nullptr;
    platform::Processes* processes = nullptr;
    platform::Screens* screens = nullptr;
    platform::StatusBar* statusBar = nullptr;
    platform::StatusItems* statusItems = nullptr;
    platform::WindowServer* windowServer = nullptr;
};

} // namespace tovrika
