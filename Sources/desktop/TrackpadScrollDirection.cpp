#include "desktop/TrackpadScrollDirection.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

using platform::PointingDeviceKind;

TrackpadScrollDirection::TrackpadScrollDirection(Settings& settings) : settings_(settings) {}

TrackpadScrollDirection::~TrackpadScrollDirection() {
    if (settingsObserver_)
        if (auto* center = platform::services().find<platform::NotificationCenter>())
            center->removeObserver(*settingsObserver_);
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
    if (auto* devices = platform::services().find<platform::ScrollDirections>()) {
        touchpadNatural_ = !inverted;
        if (!settingsObserver_)
            if (auto* center = platform::services().find<platform::NotificationCenter>())
                settingsObserver_ =
                    center->addObserver(Settings::changedNotification, [this](const QVariantMap&) {
                        if (auto* d = platform::services().find<platform::ScrollDirections>())
                            applyToDevices(*d);
                    });
        return applyToDevices(*devices);
    }
    platform::service<platform::Defaults>().setValue(platform::Defaults::globalDomain,
                                                     "com.apple.swipescrolldirection", !inverted);
    platform::service<platform::DistributedNotifications>().post("SwipeScrollDirectionDidChangeNotification");
    return true;
}

} // namespace tovrika
