// What a screen video records: the window a pick chooses, the tool's arguments for a window's own
// pixels, and the chooser's answer starting or not starting the recording.
#include "app/Settings.h"
#include "capture/ScreenVideoCapture.h"
#include "platform/linux/LinuxServices.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QFile>

namespace tovrika::test {
namespace {

using platform::WindowInfo;
using Kind = ScreenVideoCapture::Target::Kind;

TEST(ScreenVideoChoiceTest, APickChoosesTheFrontmostShownWindowThatIsNotOursOrTheDesktop) {
    const QList<WindowInfo> frontToBack = {
        {1, 10, "suite", "Overlay", 0, QRectF(0, 0, 1920, 1080), true},
        {2, 20, "editor", "Hidden", 0, QRectF(100, 100, 400, 300), false},
        {3, 30, "panel", "Floating", 3, QRectF(150, 150, 100, 100), true},
        {4, 20, "editor", "Document", 0, QRectF(100, 100, 400, 300), true},
        {5, 40, "desktop", "Desktop", -1000, QRectF(0, 0, 1920, 1080), true},
    };
    const struct {
        QPointF point;
        std::optional<platform::WindowNumber> chosen;
    } cases[] = {
        {{160, 160}, 3},             // a window kept above counts
        {{120, 120}, 4},             // a minimised window in front of it does not
        {{1000, 900}, std::nullopt}, // only the desktop and our own overlay there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x());
        const auto w = ScreenVideoCapture::windowAt(frontToBack, c.point, 10);
        EXPECT_EQ(w ? std::optional(w->number) : std::nullopt, c.chosen);
    }
}

TEST(ScreenVideoChoiceTest, AWindowIsReadFromItsOwnDrawableAtItsSize) {
    const QStringList window =
        ScreenVideoCapture::ffmpegArguments(":5", QRect(0, 0, 321, 241), false, 0x600007);
    const int id = int(window.indexOf("-window_id"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(window[id + 1], QString::number(0x600007));
    EXPECT_EQ(window[window.indexOf("-video_size") + 1], "321x241");
    EXPECT_EQ(window[window.indexOf("-i") + 1], ":5");
    EXPECT_TRUE(window.contains("yuv444p")); // odd sides keep their size
    const QStringList area = ScreenVideoCapture::ffmpegArguments(":5", QRect(10, 20, 400, 300), true);
    EXPECT_FALSE(area.contains("-window_id"));
    EXPECT_EQ(area[area.indexOf("-i") + 1], ":5+10,20");
}

class ScriptedChooser : public ScreenVideoTargetPicker {
public:
    void pick(Done done) override {
        ++asked;
        done(answer);
    }
    std::optional<ScreenVideoCapture::Target> answer;
    int asked = 0;
};

class ScreenVideoChooserTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
    }
};

TEST_F(ScreenVideoChooserTest, TheChoiceStartsTheRecordingAndACancelStartsNothing) {
    auto chooser = std::make_shared<ScriptedChooser>();
    Settings settings{*world.defaults, *world.notifications};
    ScreenVideoCapture video = test::installedScreenVideoCapture(settings, CapturePickers{nullptr, chooser});
    video.setTool("sh", {"-c", "cat >/dev/null"});
    video.chooseAndStart();
    EXPECT_EQ(chooser->asked, 1);
    EXPECT_FALSE(video.isRunning());
    EXPECT_TRUE(log().contains("Tovrika video: cancelled (nothing chosen)"));

    chooser->answer = ScreenVideoCapture::Target{Kind::window, {}, 42};
    video.chooseAndStart();
    EXPECT_TRUE(video.isRunning());
    // While recording the toolbar is not offered again.
    video.chooseAndStart();
    EXPECT_EQ(chooser->asked, 2);
    std::optional<std::optional<QString>> result;
    video.setObserver([&](std::optional<QString> p) { result = p; });
    video.interrupt();
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return result.has_value(); }));
}

TEST_F(ScreenVideoChooserTest, TheRecordedRectangleIsTheTargetKeptOnTheScreens) {
    // The primary is not at the desktop's origin: a second screen lies left of it, 200 points higher.
    world.windowSystem.screens->setScreens(
        {platform::Screen{"main", QRectF(1280, 200, 1920, 1080), QRectF(1280, 200, 1920, 1040), 1},
         platform::Screen{"left", QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024), 1}});
    using Target = ScreenVideoCapture::Target;
    const struct {
        const char* what;
        Target target;
        std::optional<QRect> rect;
    } cases[] = {
        {"the primary screen", Target{}, QRect(1280, 200, 1920, 1080)},
        {"an area across both screens", Target{Kind::area, QRectF(1000, 300, 600, 400), 0},
         QRect(1000, 300, 600, 400)},
        {"an area past the bottom-right", Target{Kind::area, QRectF(3000, 1100, 400, 300), 0},
         QRect(3000, 1100, 200, 180)},
        {"an area past the top-left", Target{Kind::area, QRectF(-50, -50, 100, 100), 0}, QRect(0, 0, 50, 50)},
        {"an area off every screen", Target{Kind::area, QRectF(3300, 100, 50, 50), 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenVideoCapture::rectangle(c.target, platform::services().find<platform::Screens>(),
                                                platform::services().find<platform::WindowServer>()),
                  c.rect)
            << c.what;
}

// ffmpeg on the simulated processes: a recording whose sound input cannot open (no sound server)
// goes on without sound into the same file, and the user is told once; any other failure of the
// tool still writes nothing, and a recording stopped by the user is not started again.
class ScreenVideoSoundTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        video.setNote([this](const QString& text) { notes << text; });
        video.setObserver([this](std::optional<QString> p) { results << p; });
    }
    std::shared_ptr<platform::sim::SimChild> lastChild() const {
        const auto children = world.processes->children();
        return children.isEmpty() ? nullptr : children.last();
    }
    qsizetype noSoundLines() {
        qsizetype n = 0;
        for (const QString& line : log().lines())
            n += line.startsWith("Tovrika video: no sound server");
        return n;
    }
    Settings settings{*world.defaults, *world.notifications};
    ScreenVideoCapture video{settings,
                             *world.scheduler,
                             *world.processes,
                             *world.notifications,
                             world.windowSystem.screens.get(),
                             world.windowSystem.windows.get()};
    QStringList notes;
    QList<std::optional<QString>> results;
};

TEST_F(ScreenVideoSoundTest, WithoutASoundServerTheSameRecordingGoesOnWithoutSoundAndSaysSoOnce) {
    for (const char* complaint : {"default: Connection refused\n", "default: No such process\n"}) {
        SCOPED_TRACE(complaint);
        const qsizetype started = world.processes->children().size();
        video.start({Kind::area, QRectF(0, 0, 300, 200), 0});
        const auto withSound = lastChild();
        ASSERT_TRUE(withSound);
        ASSERT_TRUE(withSound->launch.arguments.contains("pulse"));
        const QString file = withSound->launch.arguments.last();
        withSound->error(complaint);
        withSound->exit(1);

        ASSERT_EQ(world.processes->children().size(), started + 2) << "no second start";
        const auto silent = lastChild();
        EXPECT_FALSE(silent->launch.arguments.contains("pulse"));
        EXPECT_FALSE(silent->launch.arguments.contains("aac"));
        EXPECT_EQ(silent->launch.arguments.last(), file);
        EXPECT_TRUE(video.isRunning());
        EXPECT_TRUE(results.isEmpty()) << "the recording has not ended";

        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("moov") == 4);
        out.close();
        video.interrupt();
        silent->exit(0);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.takeFirst(), std::optional<QString>(file));
    }
    EXPECT_EQ(notes, QStringList{ScreenVideoCapture::noSoundNote()}) << "said once";
    EXPECT_EQ(noSoundLines(), 1);
}

TEST_F(ScreenVideoSoundTest, OtherFailuresAndAStopByTheUserStartNothingAgain) {
    const struct {
        const char* name;
        const char* complaint;
        bool stoppedByUser;
    } cases[] = {
        {"the screen cannot be read", ":0+0,0: Input/output error\n", false},
        {"stopped by the user as the sound failed", "default: Connection refused\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        video.start({Kind::area, QRectF(0, 0, 300, 200), 0});
        const qsizetype started = world.processes->children().size();
        const auto child = lastChild();
        ASSERT_TRUE(child);
        if (c.stoppedByUser) video.interrupt();
        child->error(c.complaint);
        child->exit(1);
        EXPECT_EQ(world.processes->children().size(), started);
        EXPECT_FALSE(video.isRunning());
        ASSERT_EQ(results.size(), 1);
        EXPECT_FALSE(results.takeFirst().has_value());
        EXPECT_TRUE(log().contains("Tovrika video: no file written (exit 1)"));
    }
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(noSoundLines(), 0);
}

} // namespace
} // namespace tovrika::test
