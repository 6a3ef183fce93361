#pragma once

namespace tovrika {

// Drag snapping and remembered window positions.
class WindowPositionManager {
public:
    static WindowPositionManager& shared();
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool isRunning() const { return running_; }
    // Makes the window manager's tiled-window margins the opposite of `disabled`; writes only
    // when the stored value is missing or equals `disabled`.
    static void applyTileMarginPreference(bool disabled);

private:
    bool running_ = false;
};

} // namespace tovrika
