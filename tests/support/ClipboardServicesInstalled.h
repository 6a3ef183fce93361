#pragma once
// The clipboard's services as the program hands them over: whatever the registry holds now.
#include "clipboard/ClipboardServices.h"
#include "platform/Services.h"

namespace tovrika::test {

inline ClipboardServices installedClipboardServices() {
    auto& r = platform::services();
    return {platform::service<platform::Scheduler>(),
            platform::service<platform::Defaults>(),
            platform::service<platform::Workspace>(),
            r.find<platform::Pasteboard>(),
            r.find<platform::EventTaps>(),
            r.find<platform::GlobalPointer>()};
}

} // namespace tovrika::test
