#include "capture/AudioRecorder.h"
#include "platform/NotificationCenter.h"

namespace tovrika {

AudioRecorder& AudioRecorder::shared() {
    static AudioRecorder recorder;
    return recorder;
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
