// The audio recorder fed with generated samples: a real AAC file, the level meter, and an input
// that ends by itself.
#include "capture/AudioRecorder.h"
#include "capture/SoundRecorder.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/LinuxServices.h"
#include "support/SimFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace tovrika::test {
namespace {

// `seconds` of a sine at `amplitude` (full scale 1), mono 16-bit at the input rate.
QByteArray tone(double seconds, double amplitude, double freq = 440) {
    const int n = int(seconds * SoundRecorder::sampleRate);
    QByteArray out(n * 2, Qt::Uninitialized);
    auto* s = reinterpret_cast<qint16*>(out.data());
    for (int i = 0; i < n; ++i)
        s[i] = qint16(
            std::lround(32767 * amplitude * std::sin(2 * M_PI * freq * i / SoundRecorder::sampleRate)));
    return out;
}

class AudioRecorderTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        // The encoder is the real ffmpeg.
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
        recorder.emplace(*world.scheduler, *world.permissions, *world.notifications, nullptr,
                         platform::services().findShared<platform::Processes>());
        recorder->setSourceFactory([this] {
            auto s = std::make_unique<BufferSoundSource>();
            source = s.get();
            return s;
        });
        token = world.notifications->addObserver(AudioRecorder::stateChangedNotification,
                                                 [this](const QVariantMap&) { ++posted; });
    }
    void TearDown() override {
        world.notifications->removeObserver(token);
        SimFixture::TearDown();
    }
    std::optional<AudioRecorder> recorder;
    BufferSoundSource* source = nullptr;
    int posted = 0;
    platform::ObserverToken token{};
};

// Stream and container of an audio file as ffprobe reports them.
QString probe(const QString& file) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries",
                            "stream=codec_name,sample_rate,channels:format=format_name,duration", "-of",
                            "default=noprint_wrappers=1", file});
    if (!probe.waitForFinished(60000)) return {};
    return QString::fromUtf8(probe.readAllStandardOutput());
}

// A source that never starts, as the microphone without an input device.
class FailingSource : public SoundSource {
public:
    explicit FailingSource(QString why) : why_(std::move(why)) {}
    bool start(Sink, std::function<void()>, QString* error) override {
        if (error) *error = why_;
        return false;
    }
    void stop() override {}

private:
    QString why_;
};

TEST_F(AudioRecorderTest, ARecordingThatCannotStartTellsTheUserWhy) {
    QStringList told;
    recorder->tellUser = [&](const QString& text) { told << text; };
    const struct {
        QString error;
        QString message;
    } cases[] = {
        {LevelRecorder::noInputDevice, "No microphone is connected, so nothing is recorded."},
        {"the input device did not start", "The recording could not start: the input device did not start."},
    };
    for (const auto& c : cases) {
        told.clear();
        recorder->setSourceFactory([&] { return std::make_unique<FailingSource>(c.error); });
        recorder->toggle();
        recorder->toggle();
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(told, QStringList(2, c.message));
        EXPECT_EQ(log().lines().count("Tovrika audio: init failed: " + c.error), 1);
    }
    EXPECT_EQ(posted, 0);
}

TEST_F(AudioRecorderTest, WritesMonoAacAt44100Hz) {
    recorder->toggle();
    ASSERT_TRUE(recorder->isRecording());
    const QString file = *recorder->currentFile();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("Recording 2026-01-05 at 09.00.00"));
    source->feed(tone(1.0, 0.5));
    recorder->toggle();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(log().lines().contains("Tovrika audio: stopped, saved " + file));

    const QString out = probe(file);
    EXPECT_TRUE(out.contains("codec_name=aac")) << out.toStdString();
    EXPECT_TRUE(out.contains("sample_rate=44100")) << out.toStdString();
    EXPECT_TRUE(out.contains("channels=1")) << out.toStdString();
    EXPECT_TRUE(out.contains("format_name=mov,mp4,m4a")) << out.toStdString();
    const double duration = out.section("duration=", 1).section('\n', 0, 0).toDouble();
    EXPECT_NEAR(duration, 1.0, 0.1) << out.toStdString();
}

// Dictation records at the same input rate but hands its recogniser 16 kHz; the resampling keeps
// the length of what was said.
TEST_F(AudioRecorderTest, DictationFilesAreResampledTo16kHz) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/dictation.m4a";
    auto owned = std::make_unique<BufferSoundSource>();
    BufferSoundSource* input = owned.get();
    std::unique_ptr<LevelRecorder> sound =
        SoundRecorder::forSpeech(std::move(owned), platform::services().findShared<platform::Processes>());
    QString error;
    ASSERT_TRUE(sound->start(file, &error)) << error.toStdString();
    input->feed(tone(2.0, 0.5));
    ASSERT_TRUE(sound->stop(&error)) << error.toStdString();
    const QString out = probe(file);
    EXPECT_TRUE(out.contains("sample_rate=16000")) << out.toStdString();
    EXPECT_TRUE(out.contains("channels=1")) << out.toStdString();
    const double duration = out.section("duration=", 1).section('\n', 0, 0).toDouble();
    EXPECT_NEAR(duration, 2.0, 0.1) << out.toStdString();
}

TEST_F(AudioRecorderTest, DictationInASharedFolderIsOwnerOnly) {
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QTemporaryDir shared;
    const QString file = shared.path() + "/tovrika-dict-1.m4a";
    auto owned = std::make_unique<BufferSoundSource>();
    BufferSoundSource* input = owned.get();
    SoundRecorder sound(std::move(owned), platform::services().findShared<platform::Processes>());
    const mode_t oldMask = ::umask(0);
    QString error;
    const bool started = sound.start(file, &error);
    ::umask(oldMask);
    ASSERT_TRUE(started) << error.toStdString();
    input->feed(tone(0.3, 0.5));
    EXPECT_EQ(mode(file + ".pcm"), 0600) << "the raw samples while recording";
    ASSERT_TRUE(sound.stop(&error)) << error.toStdString();
    EXPECT_EQ(mode(file), 0600) << "the encoder writes into the owner-only file";
    EXPECT_GT(QFileInfo(file).size(), 0);
}

TEST_F(AudioRecorderTest, AnInputThatEndsByItselfClearsTheRecordingState) {
    recorder->toggle();
    ASSERT_TRUE(recorder->isRecording());
    source->feed(tone(0.3, 0.5));
    source->end();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(posted, 2);
    recorder->stop(); // nothing left to stop
    EXPECT_EQ(posted, 2);
}

TEST_F(AudioRecorderTest, RefusedMicrophoneRecordsNothing) {
    world.permissions->microphone = false;
    recorder->toggle();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(log().lines().contains("Tovrika audio: microphone access denied"));
}

TEST_F(AudioRecorderTest, MeterReadsTheLevelOfTheSamplesSinceTheLastReading) {
    const struct {
        double amplitude;
        double dbfs;
    } cases[] = {{1.0, -3.01}, {0.5, -9.03}, {0.01, -43.01}, {0.0, -160}};
    for (const auto& c : cases)
        EXPECT_NEAR(SoundRecorder::power(tone(0.1, c.amplitude)), c.dbfs, 0.05) << c.amplitude;
    EXPECT_EQ(SoundRecorder::power({}), -160);
}

// A sound server of the test's own with one silent input, started when the test says: its runtime
// folder and socket live in a temporary folder, so it never meets the user's sound server. This
// process finds it through PULSE_SERVER, set before anything asks for one.
class LateSoundServer {
public:
    LateSoundServer() {
        QDir(dir_.path()).mkpath("run");
        QFile::setPermissions(dir_.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", dir_.path());
        env_.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        qputenv("PULSE_SERVER", ("unix:" + socket()).toLocal8Bit());
    }
    QString socket() const { return dir_.path() + "/run/pa.sock"; }
    bool start() {
        QProcess daemon;
        daemon.setProcessEnvironment(env_);
        daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        // Daemonizing returns once the server takes clients.
        daemon.start("pulseaudio", {"--daemonize=yes", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
                                    "--use-pid-file=yes", "-L", "module-null-source source_name=mic", "-L",
                                    "module-native-protocol-unix auth-anonymous=1 socket=" + socket()});
        started_ = daemon.waitForFinished(30000) && daemon.exitStatus() == QProcess::NormalExit &&
                   daemon.exitCode() == 0;
        return started_;
    }
    ~LateSoundServer() {
        qunsetenv("PULSE_SERVER");
        if (!started_) return;
        QProcess kill;
        kill.setProcessEnvironment(env_);
        kill.start("pulseaudio", {"--kill"}); // by the pid file in this server's own runtime folder
        kill.waitForFinished(30000);
    }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    bool started_ = false;
};

// The microphone is looked for when a recording starts: a sound server that appears after the
// program first found none is recorded from, through the source main() gives the recorders.
TEST_F(AudioRecorderTest, AnInputThatAppearsLaterIsRecordedFrom) {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        FAIL() << "pulseaudio is needed (scripts/setup.sh installs it)";
    LateSoundServer server;
    QStringList told;
    recorder->tellUser = [&](const QString& text) { told << text; };
    recorder->setSourceFactory(&makeMicrophoneSource);
    recorder->toggle();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(told, QStringList{"No microphone is connected, so nothing is recorded."});

    ASSERT_TRUE(server.start()) << "the private sound server did not start";
    // The samples of the input that appeared reach the sink.
    std::unique_ptr<SoundSource> microphone = makeMicrophoneSource();
    qsizetype heard = 0;
    QString error;
    ASSERT_TRUE(microphone->start([&](const QByteArray& b) { heard += b.size(); }, {}, &error))
        << error.toStdString();
    const QDeadlineTimer deadline(60000);
    while (heard < SoundRecorder::sampleRate / 10 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    microphone->stop();
    EXPECT_GE(heard, SoundRecorder::sampleRate / 10) << "a tenth of a second of samples";
    const qsizetype afterStop = heard;
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, afterStop) << "nothing arrives after stop()";

    // And the recorder, as the user starts it again, records from it.
    recorder->toggle();
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(told.size(), 1);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());
}

} // namespace
} // namespace tovrika::test
