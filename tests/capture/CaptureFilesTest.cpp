// File names of the recordings tree, screenshots on the simulated window system, and the screen
// video's tool ending in every way.
#include "app/Settings.h"
#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "capture/ScreenVideoCapture.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimPasteboard.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTimeZone>
#include <sys/stat.h>

namespace tovrika::test {
namespace {

class CaptureFilesTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.windowSystem.install();
        // The video tool is a real shell; the other system's tools still go to an answerer.
        platform::services().install<platform::Processes>(processes);
        platform::services().install<platform::Pasteboard>(pasteboard);
        QDir(platform::Paths::documents()).removeRecursively();
    }
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<platform::linux_backend::QtProcesses> processes =
        std::make_shared<platform::linux_backend::QtProcesses>();
    Settings settings{*world.defaults, *world.notifications};
};

TEST_F(CaptureFilesTest, StampUsesWesternDigitsAndTheTwentyFourHourClock) {
    const struct {
        QDateTime when;
        const char* locale;
        const char* stamp;
    } cases[] = {
        {QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7)), "C", "2025-01-31 at 09.05.07"},
        {QDateTime(QDate(2025, 12, 1), QTime(21, 5, 0)), "en_US", "2025-12-01 at 21.05.00"},
        {QDateTime(QDate(2024, 2, 29), QTime(0, 0, 59)), "ar_EG", "2024-02-29 at 00.00.59"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.locale));
        EXPECT_EQ(RecordingsTree::stamp(c.when), c.stamp) << c.locale;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(CaptureFilesTest, RecordingsAreReadableByThisAccountOnly) {
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const mode_t oldMask = ::umask(0);
    const auto path = RecordingsTree::claimFile(RecordingsTree::audio, "Recording", ".m4a",
                                                QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7)));
    ::umask(oldMask);
    ASSERT_TRUE(path);
    EXPECT_EQ(mode(*path), 0600);
    EXPECT_EQ(mode(RecordingsTree::folder(RecordingsTree::audio)), 0700);
    EXPECT_EQ(mode(platform::Paths::recordings()), 0700);
    EXPECT_EQ(platform::Paths::recordings(), QFileInfo(RecordingsTree::folder(RecordingsTree::audio)).path());
}

TEST_F(CaptureFilesTest, CapturesInOneSecondGetDistinctNames) {
    const QDateTime when(QDate(2025, 1, 31), QTime(9, 5, 7));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const auto path = RecordingsTree::claimFile(RecordingsTree::audio, "Recording", ".m4a", when);
        ASSERT_TRUE(path);
        EXPECT_TRUE(QFileInfo::exists(*path));
        names << QFileInfo(*path).fileName();
    }
    EXPECT_EQ(names,
              QStringList({"Recording 2025-01-31 at 09.05.07.m4a", "Recording 2025-01-31 at 09.05.07 (2).m4a",
                           "Recording 2025-01-31 at 09.05.07 (3).m4a"}));
    // Another kind in the same second lands in its own folder with the plain name.
    const auto video = RecordingsTree::claimFile(RecordingsTree::screen, "Screen Recording", ".mov", when);
    ASSERT_TRUE(video);
    EXPECT_EQ(*video, platform::Paths::documents() +
                          "/Ostrevan Files/screen/Screen Recording 2025-01-31 at 09.05.07.mov");
}

TEST_F(CaptureFilesTest, ScreenshotsAreSavedAndPutOnThePasteboardOnlyWhenAnImageCame) {
    auto& windows = *world.windowSystem.windows;
    windows.desktopImage = QImage(1920, 1080, QImage::Format_RGB32);
    windows.desktopImage.fill(QColor(20, 200, 40));
    const platform::WindowNumber shown = windows.open(500, "Editor", "Notes", QRectF(100, 100, 300, 200));
    QList<std::optional<QString>> results;
    ScreenshotCapture screenshots = test::installedScreenshotCapture();
    screenshots.setObserver([&](std::optional<QString> p) { results << p; });

    screenshots.captureScreen();
    screenshots.captureWindow(shown);
    screenshots.captureWindow(4242); // no such window: no image
    scheduler().runPending();

    ASSERT_EQ(results.size(), 3);
    ASSERT_TRUE(results[0] && results[1]);
    EXPECT_FALSE(results[2]);
    EXPECT_NE(*results[0], *results[1]) << "same second, different names";
    EXPECT_EQ(QImage(*results[0]).size(), QSize(1920, 1080));
    EXPECT_EQ(QImage(*results[1]).size(), QSize(300, 200));
    EXPECT_TRUE(QFileInfo(*results[1]).fileName().startsWith("Screenshot 2026-01-05 at 09.00.00"));
    EXPECT_EQ(log().lines().filter("Tovrika screenshot: saved ").size(), 2);
    EXPECT_EQ(QDir(RecordingsTree::folder(RecordingsTree::screenshots)).entryList(QDir::Files).size(), 2);
    ASSERT_EQ(pasteboard->items().size(), 1);
    EXPECT_FALSE(QImage::fromData(pasteboard->items()[0].value("image/png")).isNull());
}

TEST_F(CaptureFilesTest, AStartedVideoRestartsTheDockOnlyWithTheTaskbarOn) {
    for (bool taskbar : {false, true}) {
        SCOPED_TRACE(taskbar);
        settings.set(taskbar, Settings::Key::taskbarEnabled);
        ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
        video.setTool("sh", {"-c", "cat >/dev/null"});
        const int before = processes->foreignCommandLines().filter("killall Dock").size();
        video.start();
        ASSERT_TRUE(video.isRunning());
        scheduler().advance(1.1);
        EXPECT_EQ(processes->foreignCommandLines().filter("killall Dock").size(), before);
        scheduler().advance(0.2);
        EXPECT_EQ(processes->foreignCommandLines().filter("killall Dock").size(), before + (taskbar ? 1 : 0));
        std::optional<std::optional<QString>> result;
        video.setObserver([&](std::optional<QString> p) { result = p; });
        video.interrupt();
        ASSERT_TRUE(waitUntil(scheduler(), [&] { return result.has_value(); }));
    }
}

TEST_F(CaptureFilesTest, VideoEndsAreReportedByTheToolsExitAndAlwaysClearTheState) {
    const struct {
        const char* name;
        QString script; // $0 is the output file
        bool interrupt;
        bool saved;
    } cases[] = {
        {"interrupted, writes the file", R"(cat >/dev/null; printf movie > "$0")", true, true},
        {"fails", R"(echo no display >&2; exit 1)", false, false},
        {"writes part of a file, then fails", R"(printf junk > "$0"; exit 3)", false, false},
        {"ends by itself", R"(printf movie > "$0")", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenVideoCapture video = test::installedScreenVideoCapture(settings);
        video.setTool("sh", {"-c", c.script});
        int posted = 0;
        auto token = world.notifications->addObserver(ScreenVideoCapture::stateChangedNotification,
                                                      [&](const QVariantMap&) { ++posted; });
        std::optional<std::optional<QString>> result;
        video.setObserver([&](std::optional<QString> p) { result = p; });
        video.start();
        EXPECT_TRUE(video.isRunning());
        video.start();
        EXPECT_TRUE(log().lines().contains("Tovrika video: start ignored — already recording"));
        if (c.interrupt) video.interrupt();
        ASSERT_TRUE(waitUntil(scheduler(), [&] { return result.has_value(); }));
        EXPECT_FALSE(video.isRunning());
        EXPECT_EQ(posted, 2);
        EXPECT_EQ(result->has_value(), c.saved);
        if (c.saved) {
            EXPECT_EQ(QFileInfo(**result).size(), 5);
        }
        world.notifications->removeObserver(token);
    }
    EXPECT_EQ(log().lines().filter("Tovrika video: saved ").size(), 2);
}

} // namespace
} // namespace tovrika::test
