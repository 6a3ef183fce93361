#pragma once
// The application launcher as the other subsystems reach it: the start menu's "Search apps…" row
// closes the menu and then opens it.
namespace tovrika {

class AppLauncherControl {
public:
    static constexpr const char* providerName = "application launcher";
    virtual ~AppLauncherControl() = default;
    // Scans the applications and shows the launcher, closing an open one first.
    virtual void openAppLauncher() = 0;
    virtual void closeAppLauncher() = 0;
};

} // namespace tovrika
