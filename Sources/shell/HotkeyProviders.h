#pragma once
// What the hotkeys ask of the subsystems, each through its own interface; main() fills it, and an
// edition without a subsystem leaves its entry empty.
#include <memory>

namespace tovrika {

class ShellMessages;
class TaskbarHotkeyActions;
class StartMenuControl;
class WindowHotkeyActions;
class SleepBlockerToggle;
class ClipboardHotkeyActions;
class CaptureHotkeyActions;

struct HotkeyProviders {
    std::shared_ptr<ShellMessages> shell;
    std::shared_ptr<TaskbarHotkeyActions> taskbar;
    std::shared_ptr<StartMenuControl> startMenu;
    std::shared_ptr<WindowHotkeyActions> windows;
    std::shared_ptr<SleepBlockerToggle> desktop;
    std::shared_ptr<ClipboardHotkeyActions> clipboard;
    std::shared_ptr<CaptureHotkeyActions> capture;
};

} // namespace tovrika
