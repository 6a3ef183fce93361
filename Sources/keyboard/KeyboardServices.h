#pragma once
// What the event tap and its parts use, handed down by whoever builds the tap: the platform
// services, and the program's one queue of posted keys and its look at the suite, which others
// (dictation, the switcher's menu) share. The optional services are null where the session lacks
// them; the parts cope.
#include "platform/CodeFields.h"
#include "platform/EditActions.h"
#include "platform/EventTaps.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"
#include "platform/StatusBar.h"
#include "platform/Workspace.h"

namespace tovrika {

class EventSynthesizer;
class TovrikaPresence;

struct KeyboardServices {
    platform::Scheduler& scheduler;
    platform::Workspace& workspace;
    EventSynthesizer& synthesizer;
    TovrikaPresence& presence;
    platform::EventTaps* taps = nullptr;
    platform::InputSources* sources = nullptr;
    platform::Pasteboard* pasteboard = nullptr;
    platform::Sounds* sounds = nullptr;
    platform::StatusBar* statusBar = nullptr;
    // Whether another program's active window (the stand-alone calculator's) has its focus in a
    // code field.
    platform::CodeFields* codeFields = nullptr;
    // The platform's own copy of the selection and paste; null: Command+C and Command+V.
    platform::EditActions* edit = nullptr;
};

} // namespace tovrika
