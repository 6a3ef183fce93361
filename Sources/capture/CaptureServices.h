#pragma once
// The platform services the recorders, the screenshots and the screen-recording monitor use,
// handed down by whoever builds the capture provider. The optional ones are null where the session
// lacks them; the parts cope.
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <memory>

namespace tovrika {

struct CaptureServices {
    platform::Scheduler& scheduler;
    platform::Defaults& defaults;
    platform::Bundle& bundle;
    platform::Permissions& permissions;
    platform::Processes& processes;
    platform::ApplicationHost& application;
    platform::WindowServer& windows;
    // Where the recorders announce that a recording started or stopped.
    platform::NotificationCenter& notifications;
    platform::Screens* screens = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    platform::Sounds* sounds = nullptr;
    platform::Workspace* workspace = nullptr;
    // The processes again, shared: the audio recordings' encoder keeps them while it runs.
    std::shared_ptr<platform::Processes> sharedProcesses = nullptr;
};

} // namespace tovrika
