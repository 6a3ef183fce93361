// The capture provider reaches the recorders, and their state changes are posted under the names
// the shell observes.
#include "capture/CaptureProvider.h"
#include "SpeechWait.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "capture/WhisperDictation.h"
#include "capture/WhisperServer.h"
#include "platform/NotificationCenter.h"
#include "support/SimFixture.h"

namespace tovrika::test {
namespace {

class CaptureProviderTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // No microphone here: the recorders take samples from a buffer.
        AudioRecorder::shared().setSourceFactory([] { return std::make_unique<BufferSoundSource>(); });
        WhisperDictation::shared().setRecorderFactory(
            [] { return std::make_unique<SoundRecorder>(std::make_unique<BufferSoundSource>()); });
    }
    CaptureProvider provider;
};

TEST_F(CaptureProviderTest, RecordersPostTheirStateUnderTheObservedNames) {
    QStringList posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name :
         {CaptureActions::audioRecorderStateNotification, CaptureActions::screenVideoStateNotification})
        center.addObserver(name, [&posted, name](const QVariantMap&) { posted << name; });

    provider.stopAudioRecording(); // nothing running: nothing posted
    provider.toggleAudioRecording();
    EXPECT_TRUE(provider.isAudioRecording());
    provider.stopAudioRecording();
    EXPECT_FALSE(provider.isAudioRecording());
    ScreenVideoCapture::shared().setTool("sh", {"-c", R"(cat >/dev/null; printf movie > "$0")"});
    provider.startScreenVideo();
    EXPECT_TRUE(provider.isScreenVideoRecording());
    provider.interruptScreenVideo();
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return !provider.isScreenVideoRecording(); }));
    EXPECT_EQ(posted, QStringList({"TovrikaAudioRecorderState", "TovrikaAudioRecorderState",
                                   "TovrikaScreenVideoState", "TovrikaScreenVideoState"}));
}

TEST_F(CaptureProviderTest, TriggersReachTheirTools) {
    const int captures = ScreenshotCapture::captures();
    const bool dictating = WhisperDictation::shared().isRecording();
    provider.captureScreenshot();
    provider.scheduleSpeechIdleShutdown();
    provider.toggleLocalDictation();
    provider.startScreenRecordingMonitor();
    EXPECT_EQ(ScreenshotCapture::captures(), captures + 1);
    EXPECT_TRUE(WhisperServer::shared().idleTimerArmed());
    EXPECT_NE(WhisperDictation::shared().isRecording(), dictating);
    EXPECT_TRUE(ScreenRecordingMonitor::started());
    provider.toggleLocalDictation();
}

} // namespace
} // namespace tovrika::test
