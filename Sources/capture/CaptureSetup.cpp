#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/Permissions.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/Sounds.h"
#include "platform/Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace tovrika {
namespace {
// Stays process-wide: one screenshot counter and one permission monitor per program, which a
// relaunch ends; processWide makes it fresh in every test world.
struct State {
    int screenshotCount = 0;
    bool monitorStarted = false;
    bool monitorStopped = false;
    platform::TimerId monitorTimer = 0;
    std::optional<platform::ObserverToken> monitorActivationObserver;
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
    const QString folder = ScreenshotCapture::folder();
    const std::optional<QString> path =
        RecordingsTree::claimFileIn(folder, "Screenshot", ".jpg", now, &error);
    if (!path) {
        platform::log("Tovrika screenshot: cannot create " + folder + ": " + error);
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
        all = all.united(space.globalToQt(s.frame));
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

QString ScreenshotCapture::folder() {
    const QVariant location =
        platform::service<platform::Defaults>().value(ScreenCaptureLocationSetup::domain, "location");
    if (location.typeId() == QMetaType::QString && !location.toString().isEmpty()) return location.toString();
    return RecordingsTree::folder(RecordingsTree::screenshots);
}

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

QString ScreenRecordingMonitor::ownExecutable() {
    const platform::Bundle& bundle = platform::service<platform::Bundle>();
    const QString executable = bundle.infoString("CFBundleExecutable");
    if (bundle.bundlePath().isEmpty() || executable.isEmpty() || executable.contains('/')) return {};
    return bundle.bundlePath() + "/Contents/MacOS/" + executable;
}

void ScreenRecordingMonitor::start() {
    State& s = state();
    s.monitorStarted = true;
    if (platform::service<platform::Permissions>().screenCapturePreflight()) {
        platform::log("Tovrika TCC: screen recording already granted, monitor idle");
        return;
    }
    platform::log("Tovrika TCC: screen recording NOT granted — will auto-restart on grant");
    if (!s.monitorTimer)
        s.monitorTimer = platform::service<platform::Scheduler>().repeating(pollSeconds, [] { tick(); });
    // A switch of applications (the user coming back from the settings) checks at once too.
    if (!s.monitorActivationObserver)
        if (auto* workspace = platform::services().find<platform::Workspace>())
            s.monitorActivationObserver =
                workspace->addObserver([](platform::Workspace::Event e, const platform::RunningApplication&) {
                    if (e == platform::Workspace::Event::activated) tick();
                });
}

bool ScreenRecordingMonitor::started() {
    return state().monitorStarted;
}

bool ScreenRecordingMonitor::polling() {
    return state().monitorTimer != 0;
}

void ScreenRecordingMonitor::tick() {
    State& s = state();
    if (s.monitorStopped) return;
    const QString self = ownExecutable();
    if (self.isEmpty()) return;
    auto& processes = platform::service<platform::Processes>();
    const platform::ProcessResult probe = processes.run(self, {"--tcc-check-screen"}, {}, 10);
    if (!probe.started) {
        platform::log("Tovrika TCC: child probe spawn failed: cannot start " + self);
        return;
    }
    if (!QString::fromUtf8(probe.standardOutput).contains("YES")) return;
    platform::log("Tovrika TCC: screen recording just granted → auto-restarting");
    // The program path is the shell's positional argument, never part of its script.
    if (!processes.startDetached("/bin/sh", {"-c", "sleep 1; exec \"$0\"", self})) {
        // Quitting now would leave the user with no suite at all; keep running and try again at
        // the next tick.
        platform::log("Tovrika TCC: relaunch spawn failed: cannot start /bin/sh");
        return;
    }
    s.monitorStopped = true;
    platform::service<platform::Scheduler>().cancel(s.monitorTimer);
    s.monitorTimer = 0;
    if (s.monitorActivationObserver)
        if (auto* workspace = platform::services().find<platform::Workspace>())
            workspace->removeObserver(*s.monitorActivationObserver);
    s.monitorActivationObserver.reset();
    if (auto* sounds = platform::services().find<platform::Sounds>()) sounds->play("Submarine");
    platform::service<platform::Scheduler>().after(
        0.15, [] { platform::service<platform::ApplicationHost>().terminate(); });
}

void ScreenCaptureLocationSetup::ensureLocation() {
    const QString folder = RecordingsTree::folder(RecordingsTree::screen);
    platform::Paths::ensurePrivate(platform::Paths::recordings());
    if (platform::Paths::ensurePrivate(folder).isEmpty() && !QDir().mkpath(folder)) {
        platform::log("Tovrika captureLoc: cannot create " + folder + ": mkdir failed");
        return;
    }
    auto& defaults = platform::service<platform::Defaults>();
    const QVariant old = defaults.value(domain, "location");
    const bool isString = old.typeId() == QMetaType::QString;
    if (isString && old.toString() == folder) return;
    platform::log("Tovrika captureLoc: changing location from '" +
                  (isString ? old.toString() : QStringLiteral("<default ~/Desktop>")) + "' to '" + folder +
                  "'");
    defaults.setValue(domain, "location", folder);
}

} // namespace tovrika
