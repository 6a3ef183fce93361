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
namespace platform {
class Accessibility;
class Workspace;
} // namespace platform

class WindowSnapper {
public:
    // Without the accessibility service no window is read or moved.
    WindowSnapper(platform::Accessibility* accessibility, platform::Workspace& workspace,
                  platform::Screens& screens)
        : accessibility_(accessibility), workspace_(workspace), screens_(screens) {}
    using Position = SnapPosition;
    using WindowNumber = platform::WindowNumber;
    // The result of a failed write, and of both writes when the values cannot be made.
    static constexpr int failure = -25200;
    static constexpr int success = 0;

    std::optional<QRectF> windowFrame(WindowNumber window) const;
    void setWindowFrame(WindowNumber window, const QRectF& frame);
    // Position first, then size, once each; the two results in that order.
    std::pair<int, int> setWindowFrameGently(WindowNumber window, const QRectF& frame);
    struct FocusedWindow {
        WindowNumber window = 0;
        platform::Screen screen;
    };
    std::optional<FocusedWindow> focusedWindowAndScreen() const;
    static QRectF rect(Position position, const QRectF& frame, double gap);
    // The screen's visible frame less the taskbar's strip while the bar is shown there (no
    // taskbar: the visible frame).
    static QRectF usableFrame(const platform::Screen& screen, TaskbarPlacement* taskbar);
    void snapFocusedWindow(Position position, TaskbarPlacement* taskbar);

private:
    platform::Accessibility* accessibility_;
    platform::Workspace& workspace_;
    platform::Screens& screens_;
};

} // namespace tovrika
