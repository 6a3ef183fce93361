#pragma once
#include "api/CaptureActions.h"
#include "capture/SoundRecorder.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

// Microphone recording into the audio folder. Posts stateChangedNotification when a recording
// starts or stops, also when the input ends by itself.
class AudioRecorder {
public:
    static constexpr const char* stateChangedNotification = CaptureActions::audioRecorderStateNotification;
    using SourceFactory = std::function<std::unique_ptr<SoundSource>()>;
    // Without sounds a recording starts and stops silently; `processes` runs each recording's encoder.
    AudioRecorder(platform::Scheduler& scheduler, platform::Permissions& permissions,
                  platform::NotificationCenter& notifications, platform::Sounds* sounds,
                  std::shared_ptr<platform::Processes> processes);
    bool isRecording() const { return recorder_ && recorder_->isRecording(); }
    void toggle();
    // Stops and saves a running recording; does nothing without one.
    void stop();
    std::optional<QString> currentFile() const { return currentFile_; }
    // The microphone unless tests feed samples of their own.
    void setSourceFactory(SourceFactory factory) { factory_ = std::move(factory); }
    // Tells the user why a recording did not start (no microphone); none in tests that do not ask.
    std::function<void(const QString& text)> tellUser;

private:
    void beginRecording();
    void finish(bool stoppedHere);
    platform::Scheduler& scheduler_;
    platform::Permissions& permissions_;
    platform::NotificationCenter& notifications_;
    platform::Sounds* sounds_;
    std::shared_ptr<platform::Processes> processes_;
    std::unique_ptr<SoundRecorder> recorder_;
    std::optional<QString> currentFile_;
    SourceFactory factory_;
};

} // namespace tovrika
