#pragma once
// The suite's global hotkeys over the providers installed in the registry now, for tests that
// run the event tap with the providers (or their doubles) they installed.
#include "capture/CaptureActions.h"
#include "clipboard/ClipboardActions.h"
#include "desktop/DesktopActions.h"
#include "platform/Services.h"
#include "shell/GlobalHotkeys.h"
#include "shell/ShellActions.h"
#include "startmenu/StartMenuControl.h"
#include "taskbar/TaskbarControl.h"
#include "windows/WindowActions.h"

namespace tovrika::test {

inline GlobalHotkeys::Providers installedProviders() {
    const auto& r = platform::services();
    return {r.findShared<ShellActions>(),  r.findShared<TaskbarControl>(), r.findShared<StartMenuControl>(),
            r.findShared<WindowActions>(), r.findShared<DesktopActions>(), r.findShared<ClipboardActions>(),
            r.findShared<CaptureActions>()};
}

} // namespace tovrika::test
