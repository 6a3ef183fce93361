#pragma once
// The suite's global hotkeys over the providers installed in the registry now, for tests that
// run the event tap with the providers (or their doubles) they installed.
#include "api/CaptureActions.h"
#include "api/ClipboardActions.h"
#include "api/DesktopActions.h"
#include "api/ShellActions.h"
#include "api/StartMenuControl.h"
#include "api/TaskbarControl.h"
#include "api/WindowActions.h"
#include "platform/Services.h"
#include "shell/GlobalHotkeys.h"

namespace tovrika::test {

inline GlobalHotkeys::Providers installedProviders() {
    const auto& r = platform::services();
    return {r.findShared<ShellActions>(),  r.findShared<TaskbarControl>(), r.findShared<StartMenuControl>(),
            r.findShared<WindowActions>(), r.findShared<DesktopActions>(), r.findShared<ClipboardActions>(),
            r.findShared<CaptureActions>()};
}

} // namespace tovrika::test
