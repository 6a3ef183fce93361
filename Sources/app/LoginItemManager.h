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
    // The same with the installed login items, for callers that are not handed them.
    static bool setEnabled(bool enabled);
};

} // namespace tovrika
