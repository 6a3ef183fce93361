#include "desktop/TrackpadScrollDirection.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

bool TrackpadScrollDirection::setInverted(bool inverted) {
    platform::service<platform::Defaults>().setValue(platform::Defaults::globalDomain,
                                                     "com.apple.swipescrolldirection", !inverted);
    platform::service<platform::DistributedNotifications>().post("SwipeScrollDirectionDidChangeNotification");
    return true;
}

} // namespace tovrika
