#pragma once
#include "platform/NotificationCenter.h"
#include <functional>

namespace tovrika {

// The system's dark-mode setting and its change notification.
struct SystemTheme {
    SystemTheme() = delete;
    static constexpr const char* themeChanged = "AppleInterfaceThemeChangedNotification";
    // "AppleInterfaceStyle" from the standard defaults (global domain included), lower-cased,
    // contains "dark".
    static bool isDark();
    // The handler runs on the main thread one turn after each change. Keep the token; pass it to
    // removeObserver() to stop.
    static platform::ObserverToken observe(std::function<void()> handler);
    static void removeObserver(platform::ObserverToken token);
};

} // namespace tovrika
