#pragma once
#include "platform/NotificationCenter.h"
#include <functional>

namespace tovrika {

namespace platform {
class Defaults;
class Scheduler;
} // namespace platform

// The system's dark-mode setting and its change notification.
struct SystemTheme {
    SystemTheme() = delete;
    static constexpr const char* themeChanged = "AppleInterfaceThemeChangedNotification";
    // "AppleInterfaceStyle" from the standard defaults (global domain included), lower-cased,
    // contains "dark". Without defaults: light.
    static bool isDark(const platform::Defaults* defaults);
    // The handler runs on the main thread one turn after each change. Keep the token; pass it to
    // removeObserver() to stop.
    static platform::ObserverToken observe(platform::DistributedNotifications& center,
                                           platform::Scheduler& scheduler, std::function<void()> handler);
    static void removeObserver(platform::DistributedNotifications* center, platform::ObserverToken token);
};

} // namespace tovrika
