// The real sounds backend: the shipped files load, and a played sound reaches a sound server's
// output (a private PulseAudio with a null sink whose monitor the test records).
#include "platform/linux/QtSounds.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>

using namespace tovrika;
using platform::linux_backend::QtSounds;

namespace {

QString shippedSounds() {
    return QStringLiteral(TOVRIKA_BUNDLES_DIR) + "/Tovrika.app/Contents/Resources/sounds";
}

// Every sound the program asks for by name.
const char* const kSoundNames[] = {"Pop", "Tink", "Glass", "Bottle", "Submarine"};

class QtSoundsTest : public test::SimFixture {};

TEST_F(QtSoundsTest, EveryNamedSoundIsShippedAndOthersAreRefused) {
    QtSounds sounds(shippedSounds());
    for (const char* name : kSoundNames) {
        SCOPED_TRACE(name);
        const QString file = sounds.soundFile(name);
        ASSERT_FALSE(file.isEmpty());
        QSoundEffect* effect = sounds.effect(name, file);
        EXPECT_EQ(effect->source(), QUrl::fromLocalFile(file));
        EXPECT_EQ(sounds.effect(name, file), effect) << "the effect is made once and kept";
    }
    for (const char* name : {"NoSuchSound", "", "../sounds/Pop", "pop"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sounds.soundFile(name).isEmpty());
        sounds.play(name); // nothing to play, and no crash
    }
    EXPECT_TRUE(log().contains("no sound named NoSuchSound"));
}

// Sounds that go right after their effects were made: each effect goes only once Qt has read its
// file, so no load is left on Qt's loading thread, for which the process's exit waits under a lock
// that the load takes.
TEST_F(QtSoundsTest, NoEffectGoesWhileItsFileIsLoading) {
    QHash<QString, QSoundEffect::Status> lastSeen, atTheEnd;
    {
        QtSounds sounds(shippedSounds());
        for (const char* name : kSoundNames) {
            QSoundEffect* effect = sounds.effect(name, sounds.soundFile(name));
            lastSeen[name] = effect->status();
            QObject::connect(effect, &QSoundEffect::statusChanged,
                             [&lastSeen, effect, name] { lastSeen[name] = effect->status(); });
            QObject::connect(effect, &QObject::destroyed, [&, name] { atTheEnd[name] = lastSeen[name]; });
        }
    }
    ASSERT_EQ(atTheEnd.size(), qsizetype(std::size(kSoundNames)));
    for (auto it = atTheEnd.cbegin(); it != atTheEnd.cend(); ++it)
        EXPECT_NE(it.value(), QSoundEffect::Loading) << it.key().toStdString() << " went while loading";
}

// A PulseAudio of the test's own: its runtime folder, home and socket live in a temporary folder,
// so it never meets the user's sound server.
class PrivateSoundServer {
public:
    // The environment of its clients is ready at once; the server itself runs from start() on.
    PrivateSoundServer() {
        QDir(dir_.path()).mkpath("home");
        QDir(dir_.path()).mkpath("run");
        QFile::setPermissions(dir_.path() + "/run",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", dir_.path() + "/home");
        env_.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        env_.insert("PULSE_SERVER", "unix:" + dir_.path() + "/run/pa.sock");
        // The server claims a well-known name on the session bus and gives up when another server
        // holds it. Without a bus address it would find (or start) the one published on the X
        // display, which every test on that display shares; a bus that is not there leaves it
        // none to claim, as the server allows.
        env_.remove("DISPLAY");
        env_.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir_.path() + "/run/no-bus");
    }
    bool start() {
        if (!dir_.isValid()) return false;
        QProcess daemon;
        daemon.setProcessEnvironment(env_);
        daemon.setProcessChannelMode(QProcess::ForwardedChannels);
        // Daemonizing returns once the server is ready to take clients.
        daemon.start("pulseaudio", {"--daemonize=yes", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
                                    "--use-pid-file=yes", "-L", "module-null-sink sink_name=test", "-L",
                                    "module-native-protocol-unix socket=" + dir_.path() + "/run/pa.sock"});
        started_ = daemon.waitForFinished(30000) && daemon.exitStatus() == QProcess::NormalExit &&
                   daemon.exitCode() == 0;
        return started_;
    }
    ~PrivateSoundServer() {
        if (!started_) return;
        QProcess kill;
        kill.setProcessEnvironment(env_);
        kill.start("pulseaudio", {"--kill"}); // by the pid file in this server's own runtime folder
        kill.waitForFinished(30000);
    }
    const QProcessEnvironment& environment() const { return env_; }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    bool started_ = false;
};

// The loudest sample in signed 16-bit little-endian mono data.
int peak(const QByteArray& pcm) {
    int loudest = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
    return loudest;
}

// The loudest sample a monitor recording gets within 30 s, read until a sound shows; the monitor
// streams silence all along, so the wait needs its own deadline.
int loudestHeard(QProcess& recorder) {
    QByteArray heard;
    QElapsedTimer waited;
    waited.start();
    while (peak(heard) < 2000 && waited.elapsed() < 30000 && recorder.waitForReadyRead(30000))
        heard += recorder.readAll();
    return peak(heard);
}

class SoundPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("parec").isEmpty())
            FAIL() << "pulseaudio and parec are needed (scripts/setup.sh installs them)";
        ASSERT_TRUE(server.start()) << "the private PulseAudio did not start";
    }
    QProcess* player(const QString& name) {
        auto* p = new QProcess;
        p->setProcessEnvironment(server.environment());
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QStringLiteral(TOVRIKA_SOUND_PLAYER), {shippedSounds(), name});
        return p;
    }
    PrivateSoundServer server;
};

TEST_F(SoundPlaybackTest, EachNamedSoundReachesTheServersSink) {
    for (const char* name : kSoundNames) {
        SCOPED_TRACE(name);
        QProcess recorder;
        recorder.setProcessEnvironment(server.environment());
        recorder.start("parec", {"--device=test.monitor", "--raw", "--format=s16le", "--rate=44100",
                                 "--channels=1", "--latency-msec=20"});
        // The monitor sends silence from the moment the recording is connected.
        ASSERT_TRUE(recorder.waitForReadyRead(30000)) << "the recording did not start";
        QByteArray before = recorder.readAll();
        EXPECT_LT(peak(before), 50) << "the null sink is silent before anything plays";

        std::unique_ptr<QProcess> play(player(name));
        ASSERT_TRUE(play->waitForFinished(30000));
        EXPECT_EQ(play->exitCode(), 0);

        // What the sink played arrives at the monitor with some latency after the player ends.
        EXPECT_GE(loudestHeard(recorder), 2000) << "no sound reached the sink";
        recorder.terminate();
        recorder.waitForFinished(30000);
    }
}

// A program that looked for a sound output before the sound server started: once the server is
// there, the named sounds and the synthesised tones (dictation's cues) reach its sink.
class LateSoundServerTest : public ::testing::Test {};

TEST_F(LateSoundServerTest, SoundsAndTonesReachAServerThatStartedAfterTheProgram) {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
        QStandardPaths::findExecutable("parec").isEmpty())
        FAIL() << "pulseaudio and parec are needed (scripts/setup.sh installs them)";
    PrivateSoundServer server;
    QProcess player;
    player.setProcessEnvironment(server.environment());
    player.start(QStringLiteral(TOVRIKA_SOUND_PLAYER), {shippedSounds(), "--commands"});
    ASSERT_TRUE(player.waitForStarted(30000));
    auto tell = [&](const QByteArray& command) {
        player.write(command + "\n");
        return player.waitForReadyRead(30000) ? player.readLine().trimmed() : QByteArray("(no answer)");
    };
    // No server yet: the output is looked for and not found.
    EXPECT_EQ(tell("Pop"), "done");
    EXPECT_EQ(tell("tone"), "no output");

    ASSERT_TRUE(server.start()) << "the private PulseAudio did not start";
    for (const QByteArray& command : {QByteArray("Pop"), QByteArray("tone")}) {
        SCOPED_TRACE(command.toStdString());
        QProcess recorder;
        recorder.setProcessEnvironment(server.environment());
        recorder.start("parec", {"--device=test.monitor", "--raw", "--format=s16le", "--rate=44100",
                                 "--channels=1", "--latency-msec=20"});
        ASSERT_TRUE(recorder.waitForReadyRead(30000)) << "the recording did not start";
        // What played before has ended: the sink is silent before the next sound plays.
        QElapsedTimer quiet;
        quiet.start();
        while (peak(recorder.readAll()) >= 50 && quiet.elapsed() < 30000)
            recorder.waitForReadyRead(30000);
        ASSERT_LT(quiet.elapsed(), 30000) << "the sink never fell silent";
        EXPECT_EQ(tell(command), command == "tone" ? "played" : "done");
        EXPECT_GE(loudestHeard(recorder), 2000) << "no sound reached the sink";
        recorder.terminate();
        recorder.waitForFinished(30000);
    }
    player.closeWriteChannel();
    EXPECT_TRUE(player.waitForFinished(30000));
    // Every sound played, on the server directly or through Qt: no line may say there was no device.
    const QString said = QString::fromLocal8Bit(player.readAllStandardError());
    EXPECT_FALSE(said.contains("No audio device", Qt::CaseInsensitive)) << said.toStdString();
}

TEST_F(SoundPlaybackTest, UnknownNamePlaysNothing) {
    std::unique_ptr<QProcess> play(player("NoSuchSound"));
    ASSERT_TRUE(play->waitForFinished(30000));
    EXPECT_EQ(play->exitCode(), 3);
}

} // namespace
