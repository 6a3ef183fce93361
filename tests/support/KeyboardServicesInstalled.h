#pragma once
// The keyboard as the program hands it over, over whatever the registry holds: one synthesizer and
// one presence, made once the services are installed, and the tap's services read when asked.
#include "keyboard/EventSynthesizer.h"
#include "keyboard/KeyboardServices.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/Defaults.h"
#include "platform/Services.h"
#include "platform/SessionInstances.h"

namespace tovrika::test {

inline KeyboardServices installedKeyboardServices(EventSynthesizer& synthesizer, TovrikaPresence& presence) {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Workspace>(),
            synthesizer,
            presence,
            r.find<platform::EventTaps>(),
            r.find<platform::InputSources>(),
            r.find<platform::Pasteboard>(),
            r.find<platform::Sounds>(),
            r.find<platform::StatusBar>(),
            r.find<platform::CodeFields>()};
}

// Made after the services are installed; goes before them.
struct InstalledKeyboard {
    EventSynthesizer synthesizer{platform::service<platform::Scheduler>(),
                                 platform::services().find<platform::EventTaps>()};
    TovrikaPresence presence{platform::service<platform::Scheduler>(),
                             platform::service<platform::Defaults>(),
                             platform::services().find<platform::SessionInstances>()};

    KeyboardServices services() { return installedKeyboardServices(synthesizer, presence); }
};

} // namespace tovrika::test
