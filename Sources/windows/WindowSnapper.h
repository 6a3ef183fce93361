#pragma once
#include "windows/WindowActions.h"

#include <optional>

namespace tovrika {

// Moves the focused window of the frontmost application to a snap position.
struct WindowSnapper {
    WindowSnapper() = delete;
    using Position = SnapPosition;
    static void snapFocusedWindow(Position position);
    // The last position asked for (the window work arrives with the window-management issue).
    static std::optional<Position> lastRequested();
};

} // namespace tovrika
