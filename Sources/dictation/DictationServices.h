#pragma once
// The platform services dictation, its speech helper's client and its model store use, handed down
// by whoever builds the dictation provider. The optional ones are null where the session lacks
// them; the parts cope.
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"

namespace tovrika {

struct DictationServices {
    platform::Scheduler& scheduler;
    platform::Defaults& defaults;
    platform::Permissions& permissions;
    platform::Processes& processes;
    platform::Bundle* bundle = nullptr;
    platform::Accessibility* accessibility = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    platform::Screens* screens = nullptr;
    platform::Sounds* sounds = nullptr;
};

} // namespace tovrika
