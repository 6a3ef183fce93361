#pragma once
// The platform services the event tap and its parts use, handed down by whoever builds the tap.
// The optional ones are null where the session lacks them; the parts cope.
#include "platform/EventTaps.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"
#include "platform/StatusBar.h"
#include "platform/Workspace.h"

namespace tovrika {

struct KeyboardServices {
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    platform::EventTaps* taps = nullptr;
    platform::InputSources* sources = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    platform::Sounds* sounds = nullptr;
    platform::StatusBar* statusBar = nullptr;
};

} // namespace tovrika
