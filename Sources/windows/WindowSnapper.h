#pragma once
// Reads and sets other applications' window frames and moves the focused window of the frontmost
// application to a snap position. Frames are Qt global coordinates.
#include "api/WindowActions.h"
#include "platform/Screens.h"
#include "platform/WindowServer.h"

#include <QRectF>
#include <optional>
#include <utility>

namespace tovrika {

class TaskbarPlacement;

struct WindowSnapper {
    WindowSnapper() = delete;
    using Position = SnapPosition;
    using WindowNumber = platform::WindowNumber;
    // The result of a failed write, and of both writes when the values cannot be made.
    static constexpr int failure = -25200;
    static constexpr int success = 0;

    static std::optional<QRectF> windowFrame(WindowNumber window);
    static void setWindowFrame(WindowNumber window, const QRectF& frame);
    // Position first, then size, once each; the two results in that order.
    static std::pair<int, int> setWindowFrameGently(WindowNumber window, const QRectF& frame);
    struct FocusedWindow {
        WindowNumber window = 0;
        platform::Screen screen;
    };
    static std::optional<FocusedWindow> focusedWindowAndScreen();
    static QRectF rect(Position position, const QRectF& frame, double gap);
    // The screen's visible frame less the taskbar's strip while the bar is shown there (no
    // taskbar: the visible frame).
    static QRectF usableFrame(const platform::Screen& screen, TaskbarPlacement* taskbar);
    static void snapFocusedWindow(Position position, TaskbarPlacement* taskbar);
};

} // namespace tovrika
