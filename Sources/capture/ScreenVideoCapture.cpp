#include "capture/ScreenVideoCapture.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

ScreenVideoCapture& ScreenVideoCapture::shared() {
    return platform::processWide<ScreenVideoCapture>();
}

void ScreenVideoCapture::start() {
    if (running_) {
        platform::log("Tovrika video: already recording");
        return;
    }
    running_ = true;
    platform::NotificationCenter::defaultCenter().post(stateChangedNotification);
}

void ScreenVideoCapture::interrupt() {
    if (!running_) return;
    running_ = false;
    platform::NotificationCenter::defaultCenter().post(stateChangedNotification);
}

} // namespace tovrika
