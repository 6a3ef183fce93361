#pragma once
// The keyboard's services as the program hands them over: whatever the registry holds now.
#include "keyboard/KeyboardServices.h"
#include "platform/Services.h"

namespace tovrika::test {

inline KeyboardServices installedKeyboardServices() {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Workspace>(),
            r.find<platform::EventTaps>(),
            r.find<platform::InputSources>(),
            r.find<platform::Pasteboard>(),
            r.find<platform::Sounds>(),
            r.find<platform::StatusBar>()};
}

} // namespace tovrika::test
