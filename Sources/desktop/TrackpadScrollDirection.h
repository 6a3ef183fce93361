#pragma once
#include "platform/ObserverList.h"
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class Defaults;
class DistributedNotifications;
class NotificationCenter;
class ScrollDirections;
} // namespace platform

class TrackpadScrollDirection {
public:
    // Without `devices` (no per-device direction) the global preference is written; without
    // `notifications` the devices are not set again when the settings change.
    TrackpadScrollDirection(Settings& settings, platform::Defaults& defaults,
                            platform::DistributedNotifications& distributed,
                            platform::ScrollDirections* devices, platform::NotificationCenter* notifications);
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
    platform::Defaults& defaults_;
    platform::DistributedNotifications& distributed_;
    platform::ScrollDirections* devices_;
    platform::NotificationCenter* notifications_;
    bool touchpadNatural_ = true;
    // Whether the mouse wheel was turned by us, so turning the option off gives the wheel back
    // its own direction.
    bool mouseTurned_ = false;
    std::optional<platform::ObserverToken> settingsObserver_;
};

} // namespace tovrika
