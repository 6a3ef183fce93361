#pragma once
// The application launcher as the start menu's "Search apps…" row reaches it: the row closes the
// menu and then opens it.
namespace tovrika {

class AppLauncherControl {
public:
    virtual ~AppLauncherControl() = default;
    // Scans the applications and shows the launcher, closing an open one first.
    virtual void openAppLauncher() = 0;
};

} // namespace tovrika
