#include "capture/CaptureSetup.h"
#include "capture/RecordingsTree.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventTaps.h"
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
struct State {
    int screenshotCount = 0;
    bool monitorStarted = false;
    bool monitorStopped = false;
    platform::TimerId monitorTimer = 0;
    std::optional<platform::ObserverToken> monitorActivationObserver;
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

std::optional<std::pair<qint64, quint64>> DictationSetup::usableShortcut(const QVariant& hotkeys) {
    if (hotkeys.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant e = hotkeys.toMap().value(entry);
    if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = e.toMap();
    if (m.value("enabled").typeId() != QMetaType::Bool || !m.value("enabled").toBool()) return std::nullopt;
    const QVariant value = m.value("value");
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant params = value.toMap().value("parameters");
    if (params.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = params.toList();
    if (list.size() < 3) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        const int t = list[i].typeId();
        if (t != QMetaType::LongLong && t != QMetaType::Double) return std::nullopt;
    }
    const qint64 keyCode = list[1].toLongLong();
    if (keyCode < 1 || keyCode > 65534) return std::nullopt;
    return std::make_pair(keyCode, quint64(list[2].toLongLong()));
}

void DictationSetup::ensureShortcut() {
    auto& defaults = platform::service<platform::Defaults>();
    QString line;
    defaults.update(domain, key, [&line](const QVariant& stored) {
        if (const auto usable = usableShortcut(stored)) {
            line =
                QStringLiteral(
                    "Tovrika dictation: shortcut already configured (keyCode=%1, mods=0x%2) — leaving as-is")
                    .arg(usable->first)
                    .arg(usable->second, 0, 16);
            return stored;
        }
        QVariantMap hotkeys = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
        hotkeys[entry] = QVariantMap{
            {"enabled", true},
            {"value",
             QVariantMap{{"parameters", QVariantList{qlonglong(100), qlonglong(2), qlonglong(1835008)}},
                         {"type", QString("standard")}}}};
        line = "Tovrika dictation: installed default shortcut ⌃⌥⌘D into entry #164";
        return QVariant(hotkeys);
    });
    platform::log(line);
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

namespace {
void postKey(platform::EventTaps& taps, platform::EventSource* source, quint16 keyCode, bool down,
             quint64 flags) {
    platform::Event e = platform::Event::keyboard(source, keyCode, down);
    e.setFlags(flags);
    taps.post(e);
}
void postFlags(platform::EventTaps& taps, platform::EventSource* source, quint16 keyCode, quint64 flags) {
    platform::Event e = platform::Event::keyboard(source, keyCode, true);
    e.setType(platform::EventType::FlagsChanged);
    e.setFlags(flags);
    taps.post(e);
}
} // namespace

bool DictationLauncher::pressSystemHotkey() {
    auto* taps = platform::services().find<platform::EventTaps>();
    if (!taps) return false;
    const auto shortcut = DictationSetup::usableShortcut(
        platform::service<platform::Defaults>().value(DictationSetup::domain, DictationSetup::key));
    if (!shortcut) return false;
    const auto source = taps->createSource();
    postKey(*taps, source.get(), quint16(shortcut->first), true, shortcut->second);
    postKey(*taps, source.get(), quint16(shortcut->first), false, shortcut->second);
    return true;
}

bool DictationLauncher::invokeMenuItem() {
    // Other programs' menu bars are not reachable through the window system here.
    return false;
}

void DictationLauncher::trigger() {
    ++state().dictationTriggers;
    platform::log("Tovrika dictation: trigger requested");
    if (pressSystemHotkey()) {
        platform::log("Tovrika dictation: dispatched via system hotkey (com.apple.symbolichotkeys #164)");
        return;
    }
    if (invokeMenuItem()) {
        platform::log("Tovrika dictation: dispatched via Edit > Start Dictation menu item");
        return;
    }
    platform::log(
        "Tovrika dictation: NO shortcut + NO menu item — set System Settings → Keyboard → Dictation → "
        "Shortcut to e.g. ⌃⌥⌘D. Trying Fn+F5 as last resort (likely no-op).");
    auto* taps = platform::services().find<platform::EventTaps>();
    if (!taps) return;
    constexpr quint16 fnKey = 63, f5 = 96;
    constexpr quint64 fn = platform::EventFlags::Fn;
    std::shared_ptr<platform::EventSource> source = taps->createSource();
    postFlags(*taps, source.get(), fnKey, fn);
    auto& scheduler = platform::service<platform::Scheduler>();
    scheduler.after(0.015, [source] {
        if (auto* t = platform::services().find<platform::EventTaps>())
            postKey(*t, source.get(), f5, true, fn);
    });
    scheduler.after(0.030, [source] {
        if (auto* t = platform::services().find<platform::EventTaps>())
            postKey(*t, source.get(), f5, false, fn);
    });
    scheduler.after(0.045, [source] {
        if (auto* t = platform::services().find<platform::EventTaps>()) postFlags(*t, source.get(), fnKey, 0);
    });
}
int DictationLauncher::triggers() {
    return state().dictationTriggers;
}

} // namespace tovrika
