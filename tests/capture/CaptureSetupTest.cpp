// The screenshot location on the simulated preference domain.
#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/Defaults.h"
#include "support/SimFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

namespace tovrika::test {
namespace {

class CaptureSetupTest : public SimFixture {
protected:
    platform::Defaults& defaults() { return platform::service<platform::Defaults>(); }
};

TEST_F(CaptureSetupTest, ScreenshotLocationPointsAtTheScreenFolder) {
    const QString folder = RecordingsTree::folder(RecordingsTree::screen);
    const char* domain = ScreenCaptureLocationSetup::domain;
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_EQ(defaults().value(domain, "location").toString(), folder);
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '<default ~/Desktop>' to '" + folder + "'"});
    log().clear();
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_TRUE(log().lines().isEmpty()) << "already there: nothing logged";
    defaults().setValue(domain, "location", QString("/home/u/Pictures"));
    ScreenCaptureLocationSetup::ensureLocation();
    EXPECT_EQ(
        log().lines(),
        QStringList{"Tovrika captureLoc: changing location from '/home/u/Pictures' to '" + folder + "'"});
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
        {"set up at start", [] { ScreenCaptureLocationSetup::ensureLocation(); },
         RecordingsTree::folder(RecordingsTree::screen)},
        {"a folder outside the tree", [&] { defaults().setValue(domain, "location", chosen); }, chosen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        std::optional<QString> saved;
        ScreenshotCapture::setObserver([&](std::optional<QString> p) { saved = p; });
        ScreenshotCapture::captureScreen();
        scheduler().runPending();
        ScreenshotCapture::setObserver(nullptr);
        ASSERT_TRUE(saved);
        EXPECT_EQ(QFileInfo(*saved).absolutePath(), c.folder);
        EXPECT_FALSE(QImage(*saved).isNull());
    }
}

} // namespace
} // namespace tovrika::test
