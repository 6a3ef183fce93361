#pragma once

namespace tovrika {

// Launch at login for the main application.
struct LoginItemManager {
    LoginItemManager() = delete;
    // Registers or unregisters; returns whether the application is registered afterwards.
    static bool setEnabled(bool enabled);
};

} // namespace tovrika
