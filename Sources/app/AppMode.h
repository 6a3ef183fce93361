#pragma once
#include <optional>

namespace tovrika {

// The one role fact other components need later: is this the switcher-only edition?
struct AppMode {
    AppMode() = delete;
    // True only when the bundle's information dictionary holds QuorrinApp as the Boolean true.
    // Computed on first use, once per process, thread-safely.
    static bool isSwitcher();
    // Tests pin the edition; nullopt returns to the computed value.
    static void overrideForTesting(std::optional<bool> value);
};

} // namespace tovrika
