#pragma once
// Window management's side of its seam: the running program installs one as the WindowActions.
#include "windows/WindowActions.h"

namespace tovrika {

class WindowsProvider : public WindowActions {
public:
    void startComposerPanel() override;
    void stopComposerPanel() override;
    void setIsolatedAppsMode(bool enabled) override;
    void startWindowPositions() override;
    void stopWindowPositions() override;
    void applyTileMarginPreference(bool disabled) override;
    void snapFocusedWindow(SnapPosition position) override;
    bool minimizeHandleMouseDown(QPointF at) override;
    void closeButtonHandleMouseDown(QPointF at) override;
};

} // namespace tovrika
