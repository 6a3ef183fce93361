// Screenshots and screen videos on a real X server, checked with identify and ffprobe; the sound
// comes from a private PulseAudio null sink.
#include "X11Session.h"
#include "app/Settings.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "platform/linux/LinuxServices.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovrika::platform;
using namespace tovrika::platform::x11;

namespace tovrika::test {
namespace {

QString tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

class CaptureX11Test : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
        session = std::make_unique<X11Session>(true, "1024x768");
        if (!session->started()) GTEST_SKIP() << "no Xvfb: " << session->error().toStdString();
        std::shared_ptr<X11Connection> x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        auto screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
        services().install<Screens>(screens);
        services().install<WindowServer>(windows);
        screenshots = std::make_unique<ScreenshotCapture>(test::installedScreenshotCapture());
        screenshots->setObserver([this](std::optional<QString> p) { saved << p; });
    }
    Settings settings{*world.defaults, *world.notifications};
    std::unique_ptr<ScreenshotCapture> screenshots;
    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Windows> windows;
    QList<std::optional<QString>> saved;
};

TEST_F(CaptureX11Test, ScreenAndWindowScreenshotsAreValidImages) {
    QProcess* client = session->startClient("Capture me", 320, 240, "cc3333");
    ASSERT_TRUE(client);
    const quint32 id = QString::fromLatin1(client->readLine()).trimmed().toUInt(nullptr, 16);
    // The window shot is of the decorated frame: wait until the window manager has framed it and
    // the backend has seen that.
    ASSERT_TRUE(X11Session::waitFor([&] {
        const QRect managed = session->frameGeometry(id);
        const auto w = windows->window(id);
        return managed.isValid() && w && w->frame.toRect() == managed;
    }));
    const QSize frame = windows->window(id)->frame.size().toSize();

    screenshots->captureScreen();
    screenshots->captureWindow(id);
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return saved.size() == 2; }));
    ASSERT_TRUE(saved[0] && saved[1]);
    EXPECT_EQ(tool("identify", {"-format", "%m %wx%h", *saved[0]}), "JPEG 1024x768");
    EXPECT_EQ(tool("identify", {"-format", "%m %wx%h", *saved[1]}),
              QString("JPEG %1x%2").arg(frame.width()).arg(frame.height()));
}

// A private PulseAudio server with a null sink, whose monitor is the default source. The
// daemonising start returns once the server is ready.
class NullSinkPulse {
public:
    NullSinkPulse() {
        if (!dir_.isValid()) return;
        const QString socket = dir_.path() + "/native";
        QProcess daemon;
        daemon.setProcessEnvironment(environment());
        daemon.start("pulseaudio", {"--daemonize=yes", "-n", "--exit-idle-time=-1", "--use-pid-file=yes",
                                    "-L", "module-null-sink sink_name=test", "-L",
                                    "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!daemon.waitForFinished(30000) || daemon.exitCode() != 0) {
            error_ = QString::fromUtf8(daemon.readAllStandardError()) + daemon.errorString();
            return;
        }
        server_ = "unix:" + socket;
    }
    ~NullSinkPulse() {
        if (server_.isEmpty()) return;
        QProcess kill;
        kill.setProcessEnvironment(environment());
        kill.start("pulseaudio", {"-k"});
        kill.waitForFinished(30000);
    }
    QString server() const { return server_; }
    QString error() const { return error_; }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PULSE_SERVER");
        env.insert("HOME", dir_.path());
        env.insert("XDG_RUNTIME_DIR", dir_.path());
        return env;
    }
    QTemporaryDir dir_;
    QString server_, error_;
};

// Records with the suite's own ffmpeg command and answers the saved file.
std::optional<QString> record(ScreenVideoCapture& video, const ScreenVideoCapture::Target& target,
                              platform::sim::VirtualScheduler& scheduler) {
    std::optional<std::optional<QString>> result;
    video.setObserver([&](std::optional<QString> p) { result = p; });
    video.start(target);
    if (!video.isRunning()) return std::nullopt;
    // A loaded machine may take seconds before the first frames: wait until both streams have
    // written a good part of the movie.
    const QString file = video.currentFile();
    waitUntil(
        scheduler, [&] { return QFileInfo(file).size() > 150000 || result.has_value(); }, 60000);
    if (result) {
        ADD_FAILURE() << "the tool ended by itself";
        return std::nullopt;
    }
    video.interrupt();
    if (!waitUntil(
            scheduler, [&] { return result.has_value(); }, 60000))
        return std::nullopt;
    return *result;
}

TEST_F(CaptureX11Test, ScreenVideosOfTheScreenAndOfAWindowHaveTheirSizeAndSound) {
    NullSinkPulse pulse;
    if (pulse.server().isEmpty()) GTEST_SKIP() << "no PulseAudio: " << pulse.error().toStdString();
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", pulse.server().toUtf8());
    QProcess* client = session->startClient("Record me", 321, 241, "33cc33");
    ASSERT_TRUE(client);
    const quint32 id = QString::fromLatin1(client->readLine()).trimmed().toUInt(nullptr, 16);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id).has_value(); }));
    const QSize frame = windows->window(id)->frame.size().toSize();
    using Kind = ScreenVideoCapture::Target::Kind;
    const struct {
        const char* name;
        ScreenVideoCapture::Target target;
        QSize size;
    } cases[] = {
        {"main screen", {Kind::screen, {}, 0}, QSize(1024, 768)},
        {"window, odd-sized", {Kind::window, {}, id}, frame},
        {"area", {Kind::area, QRectF(100, 50, 400, 300), 0}, QSize(400, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
        video.setDisplay(session->display());
        const std::optional<QString> file = record(video, c.target, scheduler());
        ASSERT_TRUE(file) << log().lines().join('\n').toStdString();
        const QString streams =
            tool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height",
                             "-of", "csv=p=0", *file});
        const QStringList lines = streams.split('\n');
        EXPECT_TRUE(lines.contains(QString("h264,video,%1,%2").arg(c.size.width()).arg(c.size.height())))
            << streams.toStdString();
        EXPECT_TRUE(lines.contains("aac,audio")) << streams.toStdString();
    }
    if (oldServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", oldServer);
}

TEST_F(CaptureX11Test, AWindowVideoShowsTheWindowItselfWhileAnotherCoversIt) {
    NullSinkPulse pulse;
    if (pulse.server().isEmpty()) GTEST_SKIP() << "no PulseAudio: " << pulse.error().toStdString();
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", pulse.server().toUtf8());
    QProcess* recorded = session->startClient("Recorded", 320, 240, "cc3333");
    QProcess* cover = session->startClient("Cover", 320, 240, "33aa33");
    ASSERT_TRUE(recorded && cover);
    const quint32 id = QString::fromLatin1(recorded->readLine()).trimmed().toUInt(nullptr, 16);
    const quint32 coverId = QString::fromLatin1(cover->readLine()).trimmed().toUInt(nullptr, 16);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id) && windows->window(coverId); }));
    for (quint32 w : {id, coverId})
        windows->setPosition(w, {300, 200});
    windows->raise(coverId);
    ASSERT_TRUE(X11Session::waitFor([&] {
        return session->frameGeometry(id).topLeft() == QPoint(300, 200) &&
               session->frameGeometry(coverId).topLeft() == QPoint(300, 200) &&
               windows->activeWindow() == coverId;
    }));
    const QSize frame = session->frameGeometry(id).size();
    const auto source = windows->windowSource(id);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size, frame);

    ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
    video.setDisplay(session->display());
    const std::optional<QString> file =
        record(video, {ScreenVideoCapture::Target::Kind::window, {}, id}, scheduler());
    ASSERT_TRUE(file) << log().lines().join('\n').toStdString();
    const QStringList lines =
        tool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of",
                         "csv=p=0", *file})
            .split('\n');
    EXPECT_TRUE(lines.contains(QString("h264,video,%1,%2").arg(frame.width()).arg(frame.height())))
        << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains("aac,audio")) << lines.join(' ').toStdString();
    // A frame of the movie is red in the middle, not the green of the cover.
    QTemporaryDir dir;
    const QString png = dir.filePath("frame.png");
    tool("ffmpeg", {"-v", "error", "-i", *file, "-frames:v", "1", png});
    const QImage still(png);
    ASSERT_FALSE(still.isNull());
    const QColor middle = still.pixelColor(still.width() / 2, still.height() / 2);
    EXPECT_NEAR(middle.red(), 0xcc, 24);
    EXPECT_NEAR(middle.green(), 0x33, 24);
    if (oldServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", oldServer);
}

// No sound server to be reached: each video is recorded without sound, and that is said once.
TEST_F(CaptureX11Test, WithoutASoundServerVideosAreRecordedWithoutSound) {
    QTemporaryDir nowhere; // a server address where no server listens
    const QByteArray oldServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + nowhere.path() + "/native").toUtf8());
    ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
    video.setDisplay(session->display());
    QStringList notes;
    video.setNote([&](const QString& text) { notes << text; });
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::optional<std::optional<QString>> result;
        video.setObserver([&](std::optional<QString> p) { result = p; });
        video.start({ScreenVideoCapture::Target::Kind::area, QRectF(100, 50, 400, 300), 0});
        ASSERT_TRUE(video.isRunning()) << log().lines().join('\n').toStdString();
        // The tool that records has opened the screen once it has written the movie's header: the
        // first one, with sound, ends before it writes anything.
        const QString file = video.currentFile();
        ASSERT_TRUE(waitUntil(
            scheduler(), [&] { return QFileInfo(file).size() > 0 || result.has_value(); }, 60000));
        ASSERT_FALSE(result.has_value()) << "the tool ended by itself\n"
                                         << log().lines().join('\n').toStdString();
        video.interrupt();
        ASSERT_TRUE(waitUntil(
            scheduler(), [&] { return result.has_value(); }, 60000));
        ASSERT_TRUE(result->has_value()) << log().lines().join('\n').toStdString();
        const QStringList streams =
            tool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height",
                             "-of", "csv=p=0", **result})
                .split('\n');
        EXPECT_EQ(streams, QStringList{"h264,video,400,300"});
    }
    EXPECT_EQ(notes, QStringList{ScreenVideoCapture::noSoundNote()});
    qsizetype said = 0;
    for (const QString& line : log().lines())
        said += line.startsWith("Tovrika video: no sound server");
    EXPECT_EQ(said, 1) << log().lines().join('\n').toStdString();
    if (oldServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", oldServer);
}

TEST_F(CaptureX11Test, AWindowThatIsGoneRecordsNothing) {
    ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
    video.setDisplay(session->display());
    video.start({ScreenVideoCapture::Target::Kind::window, {}, 0x7fffff});
    EXPECT_FALSE(video.isRunning());
    EXPECT_TRUE(log().contains("Tovrika video: nothing to record"));
}

} // namespace
} // namespace tovrika::test
