#include "desktop/TrackpadScrollDirection.h"
#include "app/Settings.h"
#include "platform/Defaults.h"
#include "platform/EventTaps.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

using platform::PointingDeviceKind;

namespace {

// Per installed world: the touchpad direction last asked for, and whether the mouse wheel was
// turned by us (so turning the option off gives the wheel back its own direction).
struct DeviceState {
    bool touchpadNatural = true;
    bool mouseTurned = false;
    bool observing = false;
};

bool applyToDevices(platform::ScrollDirections& devices) {
    DeviceState& state = platform::processWide<DeviceState>();
    const Settings& settings = Settings::shared();
    // Scroll events cannot be turned in flight here: the inversion options turn the devices.
    const bool invertTrackpad = settings.flag(Settings::Key::invertTrackpadScrollEnabled, false);
    const bool done =
        devices.setNaturalScrolling(PointingDeviceKind::touchpad, state.touchpadNatural != invertTrackpad);
    // A mouse wheel scrolls the traditional way unless its user chose otherwise: only the option
    // turns it.
    const bool invertWheel = settings.flag(Settings::Key::invertMouseWheelEnabled, false);
    if (invertWheel || state.mouseTurned) {
        devices.setNaturalScrolling(PointingDeviceKind::mouse, invertWheel);
        state.mouseTurned = invertWheel;
    }
    return done;
}

} // namespace

bool TrackpadScrollDirection::setInverted(bool inverted) {
    if (auto* devices = platform::services().find<platform::ScrollDirections>()) {
        DeviceState& state = platform::processWide<DeviceState>();
        state.touchpadNatural = !inverted;
        if (!state.observing) {
            state.observing = true;
            if (auto* center = platform::services().find<platform::NotificationCenter>())
                center->addObserver(Settings::changedNotification, [](const QVariantMap&) {
                    if (auto* d = platform::services().find<platform::ScrollDirections>()) applyToDevices(*d);
                });
        }
        return applyToDevices(*devices);
    }
    platform::service<platform::Defaults>().setValue(platform::Defaults::globalDomain,
                                                     "com.apple.swipescrolldirection", !inverted);
    platform::service<platform::DistributedNotifications>().post("SwipeScrollDirectionDidChangeNotification");
    return true;
}

} // namespace tovrika
