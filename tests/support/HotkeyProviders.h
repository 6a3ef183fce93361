#pragma once
// The suite's global hotkeys over recording doubles, for tests that run the event tap with them.
#include "shell/GlobalHotkeys.h"
#include "support/doubles/RecordingFeatures.h"

namespace tovrika::test {

inline GlobalHotkeys::Providers hotkeyProviders(const RecordingFeatures& f) {
    return {f.shell, f.taskbar, f.startMenu, f.windows, f.desktop, f.clipboard, f.capture};
}

} // namespace tovrika::test
