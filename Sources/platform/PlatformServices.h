#pragma once
// Every platform service of one run, as references: what the composition root hands on to the
// classes it makes, each taking only the services it uses. The program always installs these; a
// pointer is a service that may be absent (null).
#include "platform/Accessibility.h"
#include "platform/Appearance.h"
#include "platform/ApplicationHost.h"
#include "platform/Applications.h"
#include "platform/Bundle.h"
#include "platform/CodeFields.h"
#include "platform/Defaults.h"
#include "platform/DockWindows.h"
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/FileManager.h"
#include "platform/FolderIcons.h"
#include "platform/GlobalPointer.h"
#include "platform/InputSources.h"
#include "platform/LauncherBadges.h"
#include "platform/Log.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/PowerManagement.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/SessionInstances.h"
#include "platform/SessionPower.h"
#include "platform/Sounds.h"
#include "platform/StatusBar.h"
#include "platform/StatusItems.h"
#include "platform/UiElements.h"
#include "platform/UrlEvents.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

namespace tovrika::platform {

struct PlatformServices {
    Bundle& bundle;
    Log& log;
    Defaults& defaults;
    Scheduler& scheduler;
    Processes& processes;
    Permissions& permissions;
    DistributedNotifications& distributed;
    ApplicationHost& application;
    NotificationCenter& notifications;
    Workspace& workspace;
    PowerManagement& power;
    EventTaps& eventTaps;
    InputSources& inputSources;
    Pasteboard& pasteboard;
    LoginItems& loginItems;
    UrlEvents& urlEvents;
    SessionInstances& instances;
    LauncherBadges& launcherBadges;
    StatusItems& statusItems;
    FolderIcons& folderIcons;
    Applications& applications;
    Appearance& appearance;
    SessionPower& sessionPower;
    FileManager& fileManager;
    Screens& screens;
    WindowServer& windowServer;
    // After the accessibility bus is installed: the window system's answers wrapped with the bus's.
    Accessibility& accessibility;
    GlobalPointer& pointer;
    DockWindows& docks;
    StatusBar& statusBar;
    Sounds& sounds;
    // Only with an X11 pointer.
    ScrollDirections* scrollDirections = nullptr;
    // Only with an accessibility bus.
    UiElements* uiElements = nullptr;
    // Only with a window system that tells which window is active.
    CodeFields* codeFields = nullptr;
    // Only with an X11 keyboard: copy and paste by the selection and Shift+Insert. Without it the
    // suite copies and pastes with Command+C and Command+V.
    EditActions* editActions = nullptr;
};

} // namespace tovrika::platform
