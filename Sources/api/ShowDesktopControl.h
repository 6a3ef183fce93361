#pragma once
// Show desktop as the taskbar and the shell reach it: its two strips and the hotkey.
namespace tovrika {

class ShowDesktopControl {
public:
    virtual ~ShowDesktopControl() = default;
    // Hides every other visible application, or brings exactly those back.
    virtual void toggle() = 0;
    // The sliding variant: the window manager's own show-desktop request.
    virtual void slide() = 0;
};

} // namespace tovrika
