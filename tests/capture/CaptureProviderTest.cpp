// The capture provider reaches the recorders, and their state changes are posted under the names
// the shell observes.
#include "capture/CaptureProvider.h"
#include "app/Settings.h"
#include "capture/CaptureSetup.h"
#include "capture/SoundRecorder.h"
#include "dictation/DictationProvider.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/LinuxServices.h"
#include "support/CaptureServicesInstalled.h"
#include "support/DictationServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

namespace tovrika::test {
namespace {

class CaptureProviderTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // The video tool is a real shell.
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
        // No microphone here: the recorders take samples from a buffer.
        dictation = std::make_shared<DictationProvider>(
            settings, test::installedDictationServices(),
            [] {
                return std::make_unique<SoundRecorder>(
                    std::make_unique<BufferSoundSource>(),
                    platform::services().findShared<platform::Processes>());
            },
            nullptr);
        provider = std::make_unique<CaptureProvider>(settings, dictation, test::installedCaptureServices());
        provider->audioRecorder().setSourceFactory([] { return std::make_unique<BufferSoundSource>(); });
    }
    void TearDown() override {
        provider.reset();
        dictation.reset();
        SimFixture::TearDown();
    }
    Settings settings{*world.defaults, *world.notifications};
    std::shared_ptr<DictationProvider> dictation;
    std::unique_ptr<CaptureProvider> provider;
};

TEST_F(CaptureProviderTest, RecordersPostTheirStateUnderTheObservedNames) {
    QStringList posted;
    auto& center = *world.notifications;
    for (const char* name :
         {CaptureActions::audioRecorderStateNotification, CaptureActions::screenVideoStateNotification})
        center.addObserver(name, [&posted, name](const QVariantMap&) { posted << name; });

    provider->stopAudioRecording(); // nothing running: nothing posted
    provider->toggleAudioRecording();
    EXPECT_TRUE(provider->isAudioRecording());
    provider->stopAudioRecording();
    EXPECT_FALSE(provider->isAudioRecording());
    provider->screenVideo().setTool("sh", {"-c", R"(cat >/dev/null; printf movie > "$0")"});
    provider->startScreenVideo();
    EXPECT_TRUE(provider->isScreenVideoRecording());
    provider->interruptScreenVideo();
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return !provider->isScreenVideoRecording(); }));
    EXPECT_EQ(posted, QStringList({"TovrikaAudioRecorderState", "TovrikaAudioRecorderState",
                                   "TovrikaScreenVideoState", "TovrikaScreenVideoState"}));
}

TEST_F(CaptureProviderTest, TriggersReachTheirTools) {
    const int captures = provider->screenshots().captures();
    const bool dictating = dictation->dictation().isRecording();
    provider->captureScreenshot();
    provider->scheduleSpeechIdleShutdown();
    provider->toggleLocalDictation();
    provider->startScreenRecordingMonitor();
    EXPECT_EQ(provider->screenshots().captures(), captures + 1);
    EXPECT_TRUE(dictation->server().idleTimerArmed());
    EXPECT_NE(dictation->dictation().isRecording(), dictating);
    EXPECT_TRUE(provider->screenRecordingMonitor().started());
    provider->toggleLocalDictation();
}

} // namespace
} // namespace tovrika::test
