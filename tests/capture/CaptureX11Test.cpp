// Screenshots and a screen video on a real X server, checked with identify and ffprobe.
#include "SpeechWait.h"
#include "X11Session.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/SimFixture.h"

#include <QProcess>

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
        session = std::make_unique<X11Session>(true, "1024x768");
        if (!session->started()) GTEST_SKIP() << "no Xvfb: " << session->error().toStdString();
        std::shared_ptr<X11Connection> x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        auto screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens);
        services().install<Screens>(screens);
        services().install<WindowServer>(windows);
        ScreenshotCapture::setObserver([this](std::optional<QString> p) { saved << p; });
    }
    void TearDown() override {
        ScreenshotCapture::setObserver(nullptr);
        SimFixture::TearDown();
    }
    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Windows> windows;
    QList<std::optional<QString>> saved;
};

TEST_F(CaptureX11Test, ScreenAndWindowScreenshotsAreValidImages) {
    QProcess* client = session->startClient("Capture me", 320, 240, "cc3333");
    ASSERT_TRUE(client);
    const quint32 id = QString::fromLatin1(client->readLine()).trimmed().toUInt(nullptr, 16);
    ASSERT_TRUE(X11Session::waitFor([&] { return windows->window(id).has_value(); }));
    const QSize frame = windows->window(id)->frame.size().toSize();

    ScreenshotCapture::captureScreen();
    ScreenshotCapture::captureWindow(id);
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return saved.size() == 2; }));
    ASSERT_TRUE(saved[0] && saved[1]);
    EXPECT_EQ(tool("identify", {"-format", "%m %wx%h", *saved[0]}), "JPEG 1024x768");
    EXPECT_EQ(tool("identify", {"-format", "%m %wx%h", *saved[1]}),
              QString("JPEG %1x%2").arg(frame.width()).arg(frame.height()));
}

TEST_F(CaptureX11Test, ATwoSecondScreenVideoIsAValidMovie) {
    ScreenVideoCapture video;
    const QStringList ffmpeg = {
        "-y",   "-loglevel", "error",   "-f",        "x11grab",  "-framerate", "25", "-i", session->display(),
        "-c:v", "libx264",   "-preset", "ultrafast", "-pix_fmt", "yuv420p",    "-f", "mov"};
    video.setTool("ffmpeg", ffmpeg);
    std::optional<std::optional<QString>> result;
    video.setObserver([&](std::optional<QString> p) { result = p; });
    video.start();
    ASSERT_TRUE(video.isRunning());
    QElapsedTimer clock;
    clock.start();
    waitUntil(
        scheduler(), [&] { return clock.elapsed() > 3000 || result.has_value(); }, 4000);
    ASSERT_FALSE(result.has_value()) << "the tool ended by itself";
    video.interrupt();
    ASSERT_TRUE(waitUntil(
        scheduler(), [&] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->has_value());
    const QString probe =
        tool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                         "stream=codec_name,width,height:format=duration", "-of", "csv=p=0", **result});
    const QStringList lines = probe.split('\n');
    ASSERT_EQ(lines.size(), 2) << probe.toStdString();
    EXPECT_EQ(lines[0], "h264,1024,768");
    EXPECT_GE(lines[1].toDouble(), 2.0) << probe.toStdString();
}

} // namespace
} // namespace tovrika::test
