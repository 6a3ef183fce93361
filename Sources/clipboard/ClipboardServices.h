#pragma once
// The platform services the clipboard history, its popups and paste to file use, handed down by
// whoever builds the provider. The optional ones are null where the session lacks them.
#include "platform/Defaults.h"
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/GlobalPointer.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

namespace tovrika {

struct ClipboardServices {
    platform::Scheduler& scheduler;
    platform::Defaults& defaults;
    platform::Workspace& workspace;
    platform::Pasteboard* pasteboard = nullptr;
    platform::EventTaps* taps = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    // The platform's own paste; null: Command+V.
    platform::EditActions* edit = nullptr;
};

} // namespace tovrika
