// The screenshot area overlay on the simulated desktop: the pointer drags out an area and the
// written screenshot has the dragged size.
#include "capture/CaptureSetup.h"
#include "capture/view/CaptureViews.h"
#include "support/CaptureServicesInstalled.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QApplication>
#include <QImageReader>
#include <QTest>

namespace tovrika::test {
namespace {

class AreaSelectionTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        world.windowSystem.install();
        world.windowSystem.windows->desktopImage = QImage(1920, 1080, QImage::Format_RGB32);
        world.windowSystem.windows->desktopImage.fill(Qt::darkCyan);
    }
    static QWidget* overlay() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "AreaSelectionOverlay" && w->isVisible()) return w;
        return nullptr;
    }
};

// A drag over 300 by 200 pixels, either way: the area answered is those pixels, and the
// screenshot written from it is 300 by 200.
TEST_F(AreaSelectionTest, TheAreaAndTheScreenshotHaveTheDraggedSize) {
    const struct {
        const char* name;
        QPoint press, release;
    } drags[] = {
        {"down and right", {100, 100}, {400, 300}},
        {"up and left", {400, 300}, {100, 100}},
    };
    auto drag = [](const QPoint& press, const QPoint& release) -> std::optional<QPoint> {
        QWidget* area = overlay();
        if (!area) return std::nullopt;
        QTest::mousePress(area, Qt::LeftButton, {}, press);
        QTest::mouseMove(area, (press + release) / 2);
        QTest::mouseRelease(area, Qt::LeftButton, {}, release);
        return area->geometry().topLeft();
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        std::optional<std::optional<QRectF>> picked;
        AreaSelectionOverlay().pick([&](std::optional<QRectF> a) { picked = a; });
        const std::optional<QPoint> origin = drag(d.press, d.release);
        ASSERT_TRUE(origin) << "no overlay";
        ASSERT_TRUE(waitUntil(
            scheduler(), [&] { return picked.has_value(); }, 10000));
        ASSERT_TRUE(picked->has_value());
        EXPECT_EQ(**picked, QRectF(QPointF(*origin + QPoint(100, 100)), QSizeF(300, 200)));

        ScreenshotCapture screenshots =
            test::installedScreenshotCapture(std::make_shared<AreaSelectionOverlay>());
        std::optional<std::optional<QString>> saved;
        screenshots.setObserver([&](std::optional<QString> path) { saved = path; });
        screenshots.captureSelectionToClipboard();
        ASSERT_TRUE(drag(d.press, d.release)) << "no overlay";
        ASSERT_TRUE(waitUntil(
            scheduler(), [&] { return saved.has_value(); }, 10000));
        ASSERT_TRUE(saved->has_value()) << log().lines().join('\n').toStdString();
        EXPECT_EQ(QImageReader(**saved).size(), QSize(300, 200));
    }
}

} // namespace
} // namespace tovrika::test
