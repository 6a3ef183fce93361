#pragma once
#include "platform/ObserverList.h"
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class ScrollDirections;
}

class TrackpadScrollDirection {
public:
    explicit TrackpadScrollDirection(Settings& settings);
    ~TrackpadScrollDirection();
    TrackpadScrollDirection(const TrackpadScrollDirection&) = delete;
    TrackpadScrollDirection& operator=(const TrackpadScrollDirection&) = delete;

    // Writes the global scroll-direction preference (true = natural, so setInverted(false) writes
    // true) and tells running applications. Where the pointing devices hold their own direction
    // (X11), sets the touchpads' natural scrolling instead, with the two inversion options applied
    // to touchpads and mice, and again whenever the settings change. Returns success.
    bool setInverted(bool inverted);

private:
    bool applyToDevices(platform::ScrollDirections& devices);

    Settings& settings_;
    bool touchpadNatural_ = true;
    // Whether the mouse wheel was turned by us, so turning the option off gives the wheel back
    // its own direction.
    bool mouseTurned_ = false;
    std::optional<platform::ObserverToken> settingsObserver_;
};

} // namespace tovrika
