#pragma once
#include <optional>

namespace tovrika {

namespace platform {
class Bundle;
}

// The one role fact other components need later: is this the switcher-only edition?
struct AppMode {
    AppMode() = delete;
    // True only when the bundle the program started from holds QuorrinApp as the Boolean true in
    // its information dictionary. Before the start has told the edition: the suite.
    static bool isSwitcher();
    // The start tells the edition once, from its own bundle, before any feature asks.
    static void setEdition(const platform::Bundle& bundle);
    // Tests pin the edition; nullopt returns to the one the start told.
    static void overrideForTesting(std::optional<bool> value);
};

} // namespace tovrika
