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
#include "platform/Sounds.h"
#include "platform/Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace tovrika {
QRect dragArea(const QPoint& press, const QPoint& release) {
    return QRect(std::min(press.x(), release.x()), std::min(press.y(), release.y()),
                 std::abs(release.x() - press.x()), std::abs(release.y() - press.y()));
}

ScreenshotCapture::ScreenshotCapture(platform::Scheduler& scheduler, platform::Defaults& defaults,
                                     platform::WindowServer& windows, platform::Screens* screens,
                                     platform::Pasteboard* pasteboard, std::shared_ptr<AreaPicker> picker)
    : scheduler_(scheduler), defaults_(defaults), windows_(windows), screens_(screens),
      pasteboard_(pasteboard), picker_(std::move(picker)) {}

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
    const QDateTime now = scheduler_.currentDateTime();
    const QString folder = ScreenshotCapture::folder(defaults_);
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
    auto* pasteboard = pasteboard_;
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
    windows_.screenImage(area, storer());
}

QString ScreenshotCapture::folder(platform::Defaults& defaults) {
    const QVariant location = defaults.value(ScreenCaptureLocationSetup::domain, "location");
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
    captureArea(screens_ ? screens_->desktopFrame() : QRectF());
}

void ScreenshotCapture::captureWindow(platform::WindowNumber window) {
    ++count_;
    windows_.windowImage(window, storer());
}

ScreenRecordingMonitor::~ScreenRecordingMonitor() {
    stopWatching();
}

QString ScreenRecordingMonitor::ownExecutable(const platform::Bundle& bundle) {
    const QString executable = bundle.infoString("CFBundleExecutable");
    if (bundle.bundlePath().isEmpty() || executable.isEmpty() || executable.contains('/')) return {};
    return bundle.bundlePath() + "/Contents/MacOS/" + executable;
}

void ScreenRecordingMonitor::start() {
    started_ = true;
    if (services_.permissions.screenCapturePreflight()) {
        platform::log("Tovrika TCC: screen recording already granted, monitor idle");
        return;
    }
    platform::log("Tovrika TCC: screen recording NOT granted — will auto-restart on grant");
    if (!timer_) timer_ = services_.scheduler.repeating(pollSeconds, [this] { tick(); });
    // A switch of applications (the user coming back from the settings) checks at once too.
    if (!activationObserver_)
        if (auto* workspace = services_.workspace)
            activationObserver_ = workspace->addObserver(
                [this](platform::Workspace::Event e, const platform::RunningApplication&) {
                    if (e == platform::Workspace::Event::activated) tick();
                });
}

// The timer and the observer; the services outlive the monitor.
void ScreenRecordingMonitor::stopWatching() {
    if (timer_) services_.scheduler.cancel(timer_);
    timer_ = 0;
    if (activationObserver_ && services_.workspace) services_.workspace->removeObserver(*activationObserver_);
    activationObserver_.reset();
}

void ScreenRecordingMonitor::tick() {
    if (stopped_) return;
    const QString self = ownExecutable(services_.bundle);
    if (self.isEmpty()) return;
    auto& processes = services_.processes;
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
    if (auto* sounds = services_.sounds) sounds->play("Submarine");
    services_.scheduler.after(0.15, [&application = services_.application] { application.terminate(); });
}

void ScreenCaptureLocationSetup::ensureLocation(platform::Defaults& defaults,
                                                const platform::Processes& processes) {
    if (!processes.supports("/usr/sbin/screencapture")) {
        platform::logOnce("captureLoc", "Tovrika captureLoc: no system screenshot tool here; the location is "
                                        "left unset and screenshots go to the suite's screenshots folder");
        return;
    }
    const QString folder = RecordingsTree::folder(RecordingsTree::screen);
    platform::Paths::ensurePrivate(platform::Paths::recordings());
    if (platform::Paths::ensurePrivate(folder).isEmpty() && !QDir().mkpath(folder)) {
        platform::log("Tovrika captureLoc: cannot create " + folder + ": mkdir failed");
        return;
    }
    const QVariant old = defaults.value(domain, "location");
    const bool isString = old.typeId() == QMetaType::QString;
    if (isString && old.toString() == folder) return;
    platform::log("Tovrika captureLoc: changing location from '" +
                  (isString ? old.toString() : QStringLiteral("<default ~/Desktop>")) + "' to '" + folder +
                  "'");
    defaults.setValue(domain, "location", folder);
}

} // namespace tovrika
