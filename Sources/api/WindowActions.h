#pragma once
// What window management offers the other subsystems, one interface per caller's need: the
// composer panel and isolated apps (the tray), those and window positions (the delegate), the
// hotkeys' snapping and window-button clicks, the taskbar's hover previews, and fresh window
// images (show desktop). `WindowsProvider` implements them all.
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

class WindowModes {
public:
    virtual ~WindowModes() = default;
    virtual void startComposerPanel() = 0;
    virtual void stopComposerPanel() = 0;
    virtual void setIsolatedAppsMode(bool enabled) = 0;
};

class WindowActions : public WindowModes {
public:
    virtual void startWindowPositions() = 0;
    virtual void stopWindowPositions() = 0;
    // Makes the window manager's tiled-window margins the opposite of `disabled`.
    virtual void applyTileMarginPreference(bool disabled) = 0;
    virtual void snapFocusedWindow(SnapPosition position) = 0;
};

class WindowHotkeyActions {
public:
    static constexpr const char* providerName = "window management";
    virtual ~WindowHotkeyActions() = default;
    virtual void snapFocusedWindow(SnapPosition position) = 0;
    // True when the click was on a minimize button and was taken.
    virtual bool minimizeHandleMouseDown(QPointF at) = 0;
    virtual void closeButtonHandleMouseDown(QPointF at) = 0;
};

// The hover previews of the taskbar's application buttons.
class TaskbarPreviews {
public:
    virtual ~TaskbarPreviews() = default;
    // `button` is the hovered button in Qt global coordinates, or nothing when the pointer is on no
    // application button.
    virtual void previewMouseMoved(QPointF at, std::optional<std::pair<qint64, QRectF>> button,
                                   bool overBar) = 0;
    virtual void dismissPreviews(bool restore, bool animated) = 0;
    virtual void cancelPreviewShow() = 0;
    // While true (a button's menu is open) no preview shows.
    virtual void setPreviewsSuppressedForMenu(bool suppressed) = 0;
    // The previews' image cache warmer, run while the taskbar is up.
    virtual void startCacheWarmer() = 0;
    virtual void stopCacheWarmer() = 0;
};

class WindowImageWarmer {
public:
    virtual ~WindowImageWarmer() = default;
    // Captures fresh images of every visible window, then calls `completion` on the main queue.
    virtual void warmAllVisibleWindows(std::function<void()> completion) = 0;
};

} // namespace tovrika
