#pragma once
// What window management offers the shell and the event tap.
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>
#include <utility>

namespace tovrika {

// The snap positions, by the ordinal the menus and hotkeys use.
enum class SnapPosition {
    left,
    right,
    top,
    bottom,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    maximize,
    center
};

class WindowActions {
public:
    static constexpr const char* providerName = "window management";
    virtual ~WindowActions() = default;
    virtual void startComposerPanel() = 0;
    virtual void stopComposerPanel() = 0;
    virtual void setIsolatedAppsMode(bool enabled) = 0;
    virtual void startWindowPositions() = 0;
    virtual void stopWindowPositions() = 0;
    // Makes the window manager's tiled-window margins the opposite of `disabled`.
    virtual void applyTileMarginPreference(bool disabled) = 0;
    virtual void snapFocusedWindow(SnapPosition position) = 0;
    // True when the click was on a minimize button and was taken.
    virtual bool minimizeHandleMouseDown(QPointF at) = 0;
    virtual void closeButtonHandleMouseDown(QPointF at) = 0;

    // The hover previews of the taskbar's application buttons. `buttonRect` is the hovered button in
    // global coordinates, or nothing when the pointer is on no application button.
    virtual void previewMouseMoved(QPointF at, std::optional<std::pair<qint64, QRectF>> button,
                                   bool overBar) = 0;
    virtual void dismissPreviews(bool restore, bool animated) = 0;
    virtual void cancelPreviewShow() = 0;
    // While true (a button's menu is open) no preview shows.
    virtual void setPreviewsSuppressedForMenu(bool suppressed) = 0;
    // The previews' image cache warmer, run while the taskbar is up.
    virtual void startCacheWarmer() = 0;
    virtual void stopCacheWarmer() = 0;
    // Captures fresh images of every visible window, then calls `completion` on the main queue.
    virtual void warmAllVisibleWindows(std::function<void()> completion) = 0;
    // Another application's window frame in global coordinates (y up); nothing when unreadable.
    virtual std::optional<QRectF> windowFrame(quint32 window) = 0;
    // Size, position, size again; the results are not read.
    virtual void setWindowFrame(quint32 window, const QRectF& frame) = 0;
    // Position, then size, once each; the two results (0 for success) in that order.
    virtual std::pair<int, int> setWindowFrameGently(quint32 window, const QRectF& frame) = 0;
};

} // namespace tovrika
