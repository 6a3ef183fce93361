#include "capture/AudioRecorder.h"
#include "platform/NotificationCenter.h"
#include "platform/Services.h"

namespace tovrika {

AudioRecorder& AudioRecorder::shared() {
    return platform::processWide<AudioRecorder>();
}

void AudioRecorder::toggle() {
    recording_ = !recording_;
    platform::NotificationCenter::defaultCenter().post(stateChangedNotification);
}

void AudioRecorder::stop() {
    if (!recording_) return;
    recording_ = false;
    platform::NotificationCenter::defaultCenter().post(stateChangedNotification);
}

} // namespace tovrika
