#include "capture/AudioRecorder.h"
#include "capture/RecordingsTree.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <QCoreApplication>
#include <QFile>

namespace tovrika {
namespace {
void playPop(platform::Sounds* sounds) {
    if (sounds) sounds->play("Pop");
}
} // namespace

AudioRecorder::AudioRecorder(platform::Scheduler& scheduler, platform::Permissions& permissions,
                             platform::NotificationCenter& notifications, platform::Sounds* sounds,
                             std::shared_ptr<platform::Processes> processes)
    : scheduler_(scheduler), permissions_(permissions), notifications_(notifications), sounds_(sounds),
      processes_(std::move(processes)), factory_(&makeMicrophoneSource) {}

void AudioRecorder::toggle() {
    if (isRecording()) {
        stop();
        return;
    }
    if (!permissions_.microphoneAuthorized()) {
        platform::log("Tovrika audio: microphone access denied");
        return;
    }
    beginRecording();
}

void AudioRecorder::beginRecording() {
    QString error;
    const QDateTime now = scheduler_.currentDateTime();
    const std::optional<QString> path =
        RecordingsTree::claimFile(RecordingsTree::audio, "Recording", ".m4a", now, &error);
    if (!path) {
        platform::log("Tovrika audio: cannot create " + RecordingsTree::folder(RecordingsTree::audio) + ": " +
                      error);
        return;
    }
    auto recorder = std::make_unique<SoundRecorder>(factory_(), processes_);
    if (!recorder->start(*path, &error)) {
        QFile::remove(*path);
        platform::logOnce("Tovrika audio: init failed: " + error, "Tovrika audio: init failed: " + error);
        if (tellUser)
            tellUser(error == QLatin1String(LevelRecorder::noInputDevice)
                         ? QCoreApplication::translate("AudioRecorder",
                                                       "No microphone is connected, so nothing is recorded.")
                         : QCoreApplication::translate("AudioRecorder", "The recording could not start: %1.")
                               .arg(error));
        return;
    }
    // An input that ends by itself (device unplugged) ends the recording, so the status item
    // does not keep showing one.
    recorder->onEndedByItself = [this] { finish(false); };
    recorder_ = std::move(recorder);
    currentFile_ = path;
    platform::log("Tovrika audio: started " + *path);
    playPop(sounds_);
    notifications_.post(stateChangedNotification);
}

void AudioRecorder::stop() {
    if (!recorder_) return;
    finish(true);
}

void AudioRecorder::finish(bool stoppedHere) {
    std::unique_ptr<SoundRecorder> recorder = std::move(recorder_);
    const std::optional<QString> file = std::move(currentFile_);
    currentFile_.reset();
    QString error;
    // A recorder that ended by itself has already written its file.
    const bool saved = stoppedHere ? recorder->stop(&error) : (file && QFile(*file).size() > 0);
    if (file) {
        if (saved) {
            platform::log("Tovrika audio: stopped, saved " + *file);
        } else {
            if (QFile(*file).size() == 0) QFile::remove(*file);
            platform::log("Tovrika audio: recording failed: " + error);
        }
    }
    playPop(sounds_);
    notifications_.post(stateChangedNotification);
    // The recorder may be the one calling from inside its own source: free it later.
    scheduler_.async([r = std::shared_ptr<SoundRecorder>(std::move(recorder))] {});
}

} // namespace tovrika
