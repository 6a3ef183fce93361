#include "desktop/TrackpadScrollDirection.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/NotificationCenter.h"

namespace tovrika {

using platform::PointingDeviceKind;

TrackpadScrollDirection::TrackpadScrollDirection(Settings& settings, platform::Defaults& defaults,
                                                 platform::DistributedNotifications& distributed,
                                                 platform::ScrollDirections* devices,
                                                 platform::NotificationCenter* notifications)
    : settings_(settings), defaults_(defaults), distributed_(distributed), devices_(devices),
      notifications_(notifications) {}

TrackpadScrollDirection::~TrackpadScrollDirection() {
    if (settingsObserver_ && notifications_) notifications_->removeObserver(*settingsObserver_);
}

bool TrackpadScrollDirection::applyToDevices(platform::ScrollDirections& devices) {
    // Scroll events cannot be turned in flight here: the inversion options turn the devices.
    const bool invertTrackpad = settings_.flag(Settings::Key::invertTrackpadScrollEnabled);
    const bool done =
        devices.setNaturalScrolling(PointingDeviceKind::touchpad, touchpadNatural_ != invertTrackpad);
    // A mouse wheel scrolls the traditional way unless its user chose otherwise: only the option
    // turns it.
    const bool invertWheel = settings_.flag(Settings::Key::invertMouseWheelEnabled);
    if (invertWheel || mouseTurned_) {
        devices.setNaturalScrolling(PointingDeviceKind::mouse, invertWheel);
        mouseTurned_ = invertWheel;
    }
    return done;
}

bool TrackpadScrollDirection::setInverted(bool inverted) {
    if (devices_) {
        touchpadNatural_ = !inverted;
        if (!settingsObserver_ && notifications_)
            settingsObserver_ = notifications_->addObserver(
                Settings::changedNotification, [this](const QVariantMap&) { applyToDevices(*devices_); });
        return applyToDevices(*devices_);
    }
    defaults_.setValue(platform::Defaults::globalDomain, "com.apple.swipescrolldirection", !inverted);
    distributed_.post("SwipeScrollDirectionDidChangeNotification");
    return true;
}

} // namespace tovrika
