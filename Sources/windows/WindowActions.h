#pragma once
// What window management offers the shell and the event tap.
#include <QPointF>

namespace tovrika {

// The snap positions, by the ordinal the menus and hotkeys use.
enum class SnapPosition {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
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
};

} // namespace tovrika
