// The screenshot location on the simulated preference domain.
#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/Defaults.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <utility>

namespace tovrika::test {
namespace {

class CaptureSetupTest : public SimFixture {
protected:
    platform::Defaults& defaults() { return platform::service<platform::Defaults>(); }
};

TEST_F(CaptureSetupTest, ScreenshotLocationPointsAtTheScreenFolder) {
    const QString folder = RecordingsTree::folder(RecordingsTree::screen);
    const char* domain = ScreenCaptureLocationSetup::domain;
    ScreenCaptureLocationSetup::ensureLocation(defaults(), *world.processes);
    EXPECT_EQ(defaults().value(domain, "location").toString(), folder);
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '<default ~/Desktop>' to '" + folder + "'"});
    log().clear();
    ScreenCaptureLocationSetup::ensureLocation(defaults(), *world.processes);
    EXPECT_TRUE(log().lines().isEmpty()) << "already there: nothing logged";
    defaults().setValue(domain, "location", QString("/home/u/Pictures"));
    ScreenCaptureLocationSetup::ensureLocation(defaults(), *world.processes);
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '/home/u/Pictures' to '" + folder + "'"});
}

// Without the system's screenshot tool no other program reads the location: nothing is stored
// under its domain, and the suite's screenshots keep their own folder.
TEST_F(CaptureSetupTest, NoSystemScreenshotToolLeavesItsSettingAlone) {
    class NoScreencapture : public platform::sim::SimProcesses {
    public:
        bool supports(const QString& program) const override { return !program.endsWith("/screencapture"); }
    };
    NoScreencapture processes;
    for (int i = 0; i < 2; ++i)
        ScreenCaptureLocationSetup::ensureLocation(defaults(), processes);
    EXPECT_FALSE(defaults().value(ScreenCaptureLocationSetup::domain, "location").isValid());
    EXPECT_EQ(log().lines().filter("no system screenshot tool").size(), 1);
    EXPECT_EQ(ScreenshotCapture::folder(defaults()), RecordingsTree::folder(RecordingsTree::screenshots));
}

// The location is where the suite's own screenshots go: the screen folder once it is set up, a
// folder set there by hand as well, and the screenshots folder while nothing is set.
TEST_F(CaptureSetupTest, ScreenshotsGoToTheScreenshotLocation) {
    world.windowSystem.windows->desktopImage = QImage(1920, 1080, QImage::Format_RGB32);
    world.windowSystem.windows->desktopImage.fill(Qt::blue);
    QTemporaryDir own;
    const QString chosen = own.path() + "/Shots";
    const char* domain = ScreenCaptureLocationSetup::domain;
    const struct {
        const char* name;
        std::function<void()> setup;
        QString folder;
    } cases[] = {
        {"nothing set", [&] { defaults().remove(domain, "location"); },
         RecordingsTree::folder(RecordingsTree::screenshots)},
        {"set up at start", [&] { ScreenCaptureLocationSetup::ensureLocation(defaults(), *world.processes); },
         RecordingsTree::folder(RecordingsTree::screen)},
        {"a folder outside the tree", [&] { defaults().setValue(domain, "location", chosen); }, chosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        std::optional<QString> saved;
        ScreenshotCapture screenshots = test::installedScreenshotCapture();
        screenshots.setObserver([&](std::optional<QString> p) { saved = p; });
        screenshots.captureScreen();
        scheduler().runPending();
        ASSERT_TRUE(saved);
        EXPECT_EQ(QFileInfo(*saved).absolutePath(), c.folder);
        EXPECT_FALSE(QImage(*saved).isNull());
    }
}

// Keeps the picker's answer for the test to give.
class HeldAreaPicker : public AreaPicker {
public:
    void pick(Done done) override { pending = std::move(done); }
    Done pending;
};

// A selection goes through the picker the capture was given; an answer that comes after the
// capture has gone writes nothing.
TEST_F(CaptureSetupTest, SelectionsAskTheGivenPickerAndLateAnswersAreDropped) {
    world.windowSystem.windows->desktopImage = QImage(800, 600, QImage::Format_RGB32);
    world.windowSystem.windows->desktopImage.fill(Qt::red);
    auto picker = std::make_shared<HeldAreaPicker>();
    QList<std::optional<QString>> results;
    const auto files = [] {
        return QDir(ScreenshotCapture::folder(platform::service<platform::Defaults>()))
            .entryList(QDir::Files)
            .size();
    };
    const qsizetype before = files();
    {
        ScreenshotCapture screenshots = test::installedScreenshotCapture(picker);
        screenshots.setObserver([&](std::optional<QString> p) { results << p; });
        screenshots.captureSelectionToClipboard();
        ASSERT_TRUE(picker->pending);
        std::exchange(picker->pending, nullptr)(std::nullopt);
        EXPECT_EQ(results, QList<std::optional<QString>>{std::nullopt}) << "a cancel reports no file";
        EXPECT_EQ(screenshots.captures(), 0);

        screenshots.captureSelectionToClipboard();
        std::exchange(picker->pending, nullptr)(QRectF(10, 10, 200, 100));
        scheduler().runPending();
        ASSERT_EQ(results.size(), 2);
        ASSERT_TRUE(results[1]);
        EXPECT_EQ(QImage(*results[1]).size(), QSize(200, 100));
        EXPECT_EQ(screenshots.captures(), 1);

        screenshots.captureSelectionToClipboard();
    }
    ASSERT_TRUE(picker->pending);
    picker->pending(QRectF(0, 0, 50, 50));
    scheduler().runPending();
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(files(), before + 1);
}

// A drag covers as many pixels as the pointer moved, whichever way it went; a click covers none.
TEST_F(CaptureSetupTest, ADragCoversTheDistanceThePointerMoved) {
    const struct {
        const char* name;
        QPoint press, release;
        QRect area;
    } cases[] = {
        {"down and right", {100, 100}, {400, 300}, {100, 100, 300, 200}},
        {"up and left", {400, 300}, {100, 100}, {100, 100, 300, 200}},
        {"down and left", {400, 100}, {100, 300}, {100, 100, 300, 200}},
        {"up and right", {100, 300}, {400, 100}, {100, 100, 300, 200}},
        {"negative coordinates (a screen left of the primary)",
         {-500, 20},
         {-200, 220},
         {-500, 20, 300, 200}},
        {"a click", {50, 60}, {50, 60}, {50, 60, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dragArea(c.press, c.release), c.area);
    }
    EXPECT_TRUE(dragArea({50, 60}, {50, 60}).isEmpty());
}

} // namespace
} // namespace tovrika::test
