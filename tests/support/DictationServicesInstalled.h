#pragma once
// Dictation's services as the program hands them over: whatever the registry holds now.
#include "dictation/DictationServices.h"
#include "platform/Services.h"

namespace tovrika::test {

inline DictationServices installedDictationServices() {
    using namespace platform;
    auto& r = services();
    return {service<Scheduler>(), service<Defaults>(), service<Permissions>(),
            service<Processes>(), r.find<Bundle>(),    r.find<Accessibility>(),
            r.find<Pasteboard>(), r.find<Screens>(),   r.find<Sounds>()};
}

} // namespace tovrika::test
