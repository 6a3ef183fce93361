#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace tovrika {
namespace {
struct State {
    int screenshotCount = 0;
    bool monitorStarted = false;
    int dictationTriggers = 0;
    std::function<void(std::optional<QString>)> screenshotObserver;
};
State& state() {
    return platform::processWide<State>();
}

void report(std::optional<QString> path) {
    if (state().screenshotObserver) state().screenshotObserver(std::move(path));
}

// Saves the image under a fresh name and puts it on the pasteboard. A null image is a failed
// capture: nothing is saved and nothing is reported as saved.
void store(const QImage& image) {
    if (image.isNull()) {
        platform::log("Tovrika screenshot: capture failed (no image)");
        report(std::nullopt);
        return;
    }
    QString error;
    const QDateTime now = platform::service<platform::Scheduler>().currentDateTime();
    const std::optional<QString> path =
        RecordingsTree::claimFile(RecordingsTree::screenshots, "Screenshot", ".jpg", now, &error);
    if (!path) {
        platform::log("Tovrika screenshot: cannot create " +
                      RecordingsTree::folder(RecordingsTree::screenshots) + ": " + error);
        report(std::nullopt);
        return;
    }
    if (!image.save(*path, "JPG", 92)) {
        QFile::remove(*path);
        platform::log("Tovrika screenshot: cannot write " + *path);
        report(std::nullopt);
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    auto* pasteboard = platform::services().find<platform::Pasteboard>();
    if (pasteboard && image.save(&buffer, "PNG")) {
        pasteboard->clearContents();
        pasteboard->writeItems({platform::Pasteboard::Item{{"image/png", png}}});
    }
    platform::log("Tovrika screenshot: saved " + *path);
    report(*path);
}

QRectF wholeScreen() {
    auto* screens = platform::services().find<platform::Screens>();
    if (!screens) return {};
    QRectF all;
    const platform::CoordinateSpace space = screens->coordinateSpace();
    for (const platform::Screen& s : screens->screens())
        all = all.united(space.globalToTopLeft(s.frame));
    return all;
}

void captureArea(const QRectF& area) {
    ++state().screenshotCount;
    if (area.isEmpty()) {
        store(QImage());
        return;
    }
    platform::service<platform::WindowServer>().screenImage(area, [](const QImage& image) { store(image); });
}
} // namespace

void ScreenshotCapture::setObserver(std::function<void(std::optional<QString>)> observer) {
    state().screenshotObserver = std::move(observer);
}

void ScreenshotCapture::captureSelectionToClipboard() {
    AreaPicker* picker = platform::services().find<AreaPicker>();
    if (!picker) {
        captureScreen();
        return;
    }
    picker->pick([](std::optional<QRectF> area) {
        if (!area) {
            platform::log("Tovrika screenshot: cancelled (no file written)");
            report(std::nullopt);
            return;
        }
        captureArea(*area);
    });
}

void ScreenshotCapture::captureScreen() {
    captureArea(wholeScreen());
}

void ScreenshotCapture::captureWindow(platform::WindowNumber window) {
    ++state().screenshotCount;
    platform::service<platform::WindowServer>().windowImage(window,
                                                            [](const QImage& image) { store(image); });
}

int ScreenshotCapture::captures() {
    return state().screenshotCount;
}

void ScreenRecordingMonitor::start() {
    state().monitorStarted = true;
}
bool ScreenRecordingMonitor::started() {
    return state().monitorStarted;
}

void DictationSetup::ensureShortcut() {}
void ScreenCaptureLocationSetup::ensureLocation() {}

void DictationLauncher::trigger() {
    ++state().dictationTriggers;
}
int DictationLauncher::triggers() {
    return state().dictationTriggers;
}

} // namespace tovrika
