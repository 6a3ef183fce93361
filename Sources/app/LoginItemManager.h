#pragma once

namespace tovrika {

namespace platform {
class LoginItems;
}

// Launch at login for the main application.
struct LoginItemManager {
    LoginItemManager() = delete;
    // Registers or unregisters; returns whether the application is registered afterwards.
    static bool setEnabled(platform::LoginItems& items, bool enabled);
};

} // namespace tovrika
