#pragma once
// The keyboard tap as main() makes it over the installed services, with the synthesizer and the
// presence it posts through; members go in the reverse order, the tap first.
#include "app/Settings.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/EventTap.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/Services.h"
#include "shell/FeatureServices.h"
#include "shell/GlobalHotkeys.h"

namespace tovrika::test {

struct SuiteTap {
    SuiteTap(const platform::PlatformServices& os, Settings& settings, GlobalHotkeys* hotkeys)
        : synthesizer(os.scheduler, &os.eventTaps), presence(os.scheduler, os.defaults, &os.instances),
          tap(settings, keyboardServices(os, synthesizer, presence), hotkeys) {}

    EventSynthesizer synthesizer;
    TovrikaPresence presence;
    EventTap tap;
};

} // namespace tovrika::test
