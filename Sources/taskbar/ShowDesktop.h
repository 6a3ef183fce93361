#pragma once

namespace tovrika {

// Show desktop: hides every window and brings them back on the second call.
struct ShowDesktop {
    ShowDesktop() = delete;
    static void toggle();
    static bool isShowing();
};

} // namespace tovrika
