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
#include <algorithm>
#include <cstdlib>

namespace tovrika {
namespace {
QRectF wholeScreen() {
    auto* screens = platform::services().find<platform::Screens>();
    return screens ? screens->desktopFrame() : QRectF();
}
} // namespace

QRect dragArea(const QPoint& press, const QPoint& release) {
    return QRect(std::min(press.x(), release.x()), std::min(press.y(), release.y()),
                 std::abs(release.x() - press.x()), std::abs(release.y() - press.y()));
}

ScreenshotCapture::ScreenshotCapture(std::shared_ptr<AreaPicker> picker) : picker_(std::move(picker)) {}

void ScreenshotCapture::report(std::optional<QString> path) {
    if (observer_) observer_(std::move(path));
}

std::function<void(const QImage&)> ScreenshotCapture::storer() {
    return [this, alive = std::weak_ptr<bool>(alive_)](const QImage& image) {
        if (alive.lock()) store(image);
    };
}

// Saves the image under a fresh name and puts it on the pasteboard. A null image is a failed
// capture: nothing is saved and nothing is reported as saved.
void ScreenshotCapture::store(const QImage& image) {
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

void ScreenshotCapture::captureArea(const QRectF& area) {
    ++count_;
    if (area.isEmpty()) {
        store(QImage());
        return;
    }
    platform::service<platform::WindowServer>().screenImage(area, storer());
}

QString ScreenshotCapture::folder() {
    const QVariant location =
        platform::service<platform::Defaults>().value(ScreenCaptureLocationSetup::domain, "location");
    if (location.typeId() == QMetaType::QString && !location.toString().isEmpty()) return location.toString();
    return RecordingsTree::folder(RecordingsTree::screenshots);
}

void ScreenshotCapture::setObserver(std::function<void(std::optional<QString>)> observer) {
    observer_ = std::move(observer);
}

void ScreenshotCapture::captureSelectionToClipboard() {
    if (!picker_) {
        captureScreen();
        return;
    }
    picker_->pick([this, alive = std::weak_ptr<bool>(alive_)](std::optional<QRectF> area) {
        if (!alive.lock()) return;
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
    ++count_;
    platform::service<platform::WindowServer>().windowImage(window, storer());
}

ScreenRecordingMonitor::~ScreenRecordingMonitor() {
    stopWatching();
}

QString ScreenRecordingMonitor::ownExecutable() {
    const platform::Bundle& bundle = platform::service<platform::Bundle>();
    const QString executable = bundle.infoString("CFBundleExecutable");
    if (bundle.bundlePath().isEmpty() || executable.isEmpty() || executable.contains('/')) return {};
    return bundle.bundlePath() + "/Contents/MacOS/" + executable;
}

void ScreenRecordingMonitor::start() {
    started_ = true;
    if (platform::service<platform::Permissions>().screenCapturePreflight()) {
        platform::log("Tovrika TCC: screen recording already granted, monitor idle");
        return;
    }
    platform::log("Tovrika TCC: screen recording NOT granted — will auto-restart on grant");
    if (!timer_) timer_ = platform::service<platform::Scheduler>().repeating(pollSeconds, [this] { tick(); });
    // A switch of applications (the user coming back from the settings) checks at once too.
    if (!activationObserver_)
        if (auto* workspace = platform::services().find<platform::Workspace>())
            activationObserver_ = workspace->addObserver(
                [this](platform::Workspace::Event e, const platform::RunningApplication&) {
                    if (e == platform::Workspace::Event::activated) tick();
                });
}

// The timer and the observer; the services may be gone already when the registry is cleared.
void ScreenRecordingMonitor::stopWatching() {
    if (timer_)
        if (auto* scheduler = platform::services().find<platform::Scheduler>()) scheduler->cancel(timer_);
    timer_ = 0;
    if (activationObserver_)
        if (auto* workspace = platform::services().find<platform::Workspace>())
            workspace->removeObserver(*activationObserver_);
    activationObserver_.reset();
}

void ScreenRecordingMonitor::tick() {
    if (stopped_) return;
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
    stopped_ = true;
    stopWatching();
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
