#include "windows/WindowPositionManager.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Processes.h"
#include "windows/WindowSnapper.h"

#include <cmath>

namespace tovrika {

using namespace platform;

namespace {
bool autoSnapOn(const Settings& settings) {
    return settings.flag(Settings::Key::autoSnapMouseDragEnabled);
}
bool restoreOn(const Settings& settings) {
    return settings.flag(Settings::Key::restoreWindowPositionsEnabled);
}
QString frameText(const QRectF& r) {
    return QString("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
std::optional<QRectF> frameFromEntry(const QVariant& entry) {
    if (entry.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = entry.toList();
    if (list.size() != 4) return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QVariant& n = list[i];
        if (n.typeId() == QMetaType::QString || n.typeId() == QMetaType::Bool) return std::nullopt;
        v[i] = n.toDouble(&ok);
        if (!ok || !std::isfinite(v[i])) return std::nullopt;
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}
// The store keeps the older bottom-up frames, around the primary screen of the moment.
BottomUpSpace storedSpace(Screens* screens) {
    const auto primary = screens ? screens->primary() : std::nullopt;
    return BottomUpSpace(primary ? primary->frame : QRectF());
}
std::optional<QRectF> savedFrameFromEntry(Screens* screens, const QVariant& entry) {
    auto frame = frameFromEntry(entry);
    if (frame) frame = storedSpace(screens).toQt(*frame);
    return frame;
}
QVariantMap storedPositions(const Settings& settings) {
    const QVariant stored = settings.defaults().object(WindowPositionManager::positionsDefaultsKey);
    return stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
}
// The window the manager acts on: the focused one, else the first of the application's list.
std::optional<WindowNumber> mainWindowOf(Accessibility* ax, qint64 pid) {
    if (!ax) return std::nullopt;
    if (auto focused = ax->focusedWindow(); focused && focused->pid == pid) return focused->number;
    const QList<WindowElement> all = ax->windows(pid);
    if (all.isEmpty()) return std::nullopt;
    return all.first().number;
}
bool isOwnApplication(Bundle& bundle, const RunningApplication& app) {
    const QString own = bundle.identifier();
    return app.bundleIdentifier == own;
}
} // namespace

void WindowPositionManager::start() {
    if (isRunning_) {
        lookIn(0);
        return;
    }
    isRunning_ = true;
    std::weak_ptr<int> alive = alive_;
    // Nothing is polled: a move, a resize or a change of focus plans a look, and a look that finds
    // a new frame plans the next, which finds it settled or sees it moved on.
    if (auto* ax = accessibility_)
        windowsObserver_ = ax->addWindowsObserver([this, alive](WindowNumber number) {
            if (alive.expired() || !isRunning_) return;
            if (number == 0 || !lastFocusedWindow_ || number == *lastFocusedWindow_) lookIn(pollInterval);
        });
    workspaceObserver_ =
        workspace_.addObserver([this, alive](Workspace::Event e, const RunningApplication& app) {
            if (alive.expired()) return;
            if (e == Workspace::Event::launched) {
                scheduleRestore(app);
            } else if (e == Workspace::Event::activated) {
                lookIn(pollInterval);
            } else if (e == Workspace::Event::didWake) {
                log("Tovrika WindowPositionManager: wake from sleep → re-applying saved positions");
                scheduler_.after(1.2, [this, alive] {
                    if (!alive.expired()) restoreAllRunning();
                });
            }
        });
    screenParamsObserver_ = screens_.addObserver([this, alive] {
        if (alive.expired()) return;
        log("Tovrika WindowPositionManager: screen params changed → re-applying saved positions");
        scheduler_.after(0.8, [this, alive] {
            if (!alive.expired()) restoreAllRunning();
        });
    });
    lookIn(pollInterval);
    log("Tovrika WindowPositionManager: started");
}

void WindowPositionManager::stop() {
    if (!isRunning_) return;
    isRunning_ = false;
    if (pollTimer_) scheduler_.cancel(*pollTimer_);
    pollTimer_.reset();
    if (windowsObserver_)
        if (auto* ax = accessibility_) ax->removeWindowsObserver(*windowsObserver_);
    windowsObserver_.reset();
    if (workspaceObserver_) workspace_.removeObserver(*workspaceObserver_);
    workspaceObserver_.reset();
    if (screenParamsObserver_) screens_.removeObserver(*screenParamsObserver_);
    screenParamsObserver_.reset();
    log("Tovrika WindowPositionManager: stopped");
}

void WindowPositionManager::lookIn(double seconds) {
    if (!isRunning_) return;
    auto& s = scheduler_;
    if (pollTimer_) s.cancel(*pollTimer_);
    std::weak_ptr<int> alive = alive_;
    pollTimer_ = s.after(seconds, [this, alive] {
        if (alive.expired()) return;
        pollTimer_.reset();
        look();
    });
}

void WindowPositionManager::look() {
    if (!isRunning_) return;
    tick();
    if (suppressed()) {
        // Our own move is still landing: look once it is over.
        lookIn(suppressUntil_ - scheduler_.now() + pollInterval);
        return;
    }
    // A frame seen for the first time is settled only if the next look finds it again.
    if (unsettled_) lookIn(pollInterval);
}

bool WindowPositionManager::suppressed() const {
    return scheduler_.now() < suppressUntil_;
}

void WindowPositionManager::tick() {
    unsettled_ = false;
    const bool snap = autoSnapOn(settings_), restore = restoreOn(settings_);
    if (!snap && !restore) return;
    auto front = workspace_.frontmostApplication();
    if (!front || isOwnApplication(bundle_, *front)) return;
    if (!lastWatchedPID_ || *lastWatchedPID_ != front->pid) {
        lastWatchedPID_ = front->pid;
        lastSeenFrame_.reset();
        lastActedFrame_.reset();
    }
    auto focused = snapper_.focusedWindowAndScreen();
    if (!focused) return;
    lastFocusedWindow_ = focused->window;
    auto frame = snapper_.windowFrame(focused->window);
    if (!frame) return;
    if (suppressed()) return;
    const QRectF f = *frame;
    if (lastSeenFrame_ == f && lastActedFrame_ != f) {
        lastActedFrame_ = f;
        if (snap) {
            if (auto zone = nearestSnapZone(f, focused->screen, taskbar_)) {
                log("Tovrika WindowPositionManager: auto-snap dragged " + frameText(f) + " → " +
                    frameText(*zone));
                suppressUntil_ = scheduler_.now() + suppressWindow;
                snapper_.setWindowFrame(focused->window, *zone);
                savePosition(front->bundleIdentifier, *zone);
                lastSeenFrame_ = f;
                return;
            }
        }
        if (restore) savePosition(front->bundleIdentifier, f);
    } else {
        unsettled_ = lastSeenFrame_ != f;
    }
    lastSeenFrame_ = f;
}

std::optional<QRectF> WindowPositionManager::nearestSnapZone(const QRectF& f, const Screen& screen,
                                                             TaskbarPlacement* taskbar) {
    const QRectF u = WindowSnapper::usableFrame(screen, taskbar);
    for (int i = 0; i <= int(SnapPosition::maximize); ++i) {
        const QRectF z = WindowSnapper::rect(SnapPosition(i), u, 0);
        // Measured at the bottom-left corner, where the zones have always been matched.
        if (std::abs(f.left() - z.left()) <= snapTolerance &&
            std::abs(f.bottom() - z.bottom()) <= snapTolerance &&
            std::abs(f.width() - z.width()) <= snapTolerance &&
            std::abs(f.height() - z.height()) <= snapTolerance)
            return f == z ? std::nullopt : std::optional<QRectF>(z);
    }
    return std::nullopt;
}

void WindowPositionManager::savePosition(const QString& bundleID, const QRectF& frame) {
    if (bundleID.isEmpty()) return;
    auto& defaults = settings_.defaults();
    const QRectF entry = storedSpace(&screens_).fromQt(frame);
    // The other entries stay as they are, readable or not: one bad entry must not cost the rest.
    defaults.update(defaults.applicationDomain(), positionsDefaultsKey, [&](const QVariant& stored) {
        QVariantMap map = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
        map.insert(bundleID, QVariantList{entry.x(), entry.y(), entry.width(), entry.height()});
        return QVariant(map);
    });
}

std::optional<QRectF> WindowPositionManager::savedFrame(const QString& bundleID) const {
    if (bundleID.isEmpty()) return std::nullopt;
    return savedFrameFromEntry(&screens_, storedPositions(settings_).value(bundleID));
}

void WindowPositionManager::scheduleRestore(const RunningApplication& app) {
    if (!restoreOn(settings_) || app.bundleIdentifier.isEmpty() ||
        alreadyRestored_.contains(app.bundleIdentifier))
        return;
    auto target = savedFrame(app.bundleIdentifier);
    if (!target) return;
    std::weak_ptr<int> alive = alive_;
    scheduler_.after(0.6, [this, alive, pid = app.pid, id = app.bundleIdentifier, t = *target] {
        if (!alive.expired()) attemptRestore(pid, id, t, 0);
    });
}

void WindowPositionManager::attemptRestore(qint64 pid, const QString& bundleID, const QRectF& target,
                                           int attempt) {
    if (!isRunning_) return;
    bool running = false;
    for (const RunningApplication& app : workspace_.runningApplications())
        if (app.pid == pid && !app.terminated) running = true;
    if (!running) return;
    if (auto window = mainWindowOf(accessibility_, pid)) {
        log("Tovrika WindowPositionManager: restore " + bundleID + " → " + frameText(target));
        alreadyRestored_.insert(bundleID);
        suppressUntil_ = scheduler_.now() + suppressWindow;
        snapper_.setWindowFrame(*window, target);
        return;
    }
    if (attempt + 1 >= maxRestoreAttempts) return;
    std::weak_ptr<int> alive = alive_;
    scheduler_.after(0.4, [this, alive, pid, bundleID, target, attempt] {
        if (!alive.expired()) attemptRestore(pid, bundleID, target, attempt + 1);
    });
}

void WindowPositionManager::restoreAllRunning() {
    if (!restoreOn(settings_)) return;
    const QVariantMap stored = storedPositions(settings_);
    if (stored.isEmpty()) return;
    for (const RunningApplication& app : workspace_.runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::Regular || app.terminated) continue;
        if (auto target = savedFrameFromEntry(&screens_, stored.value(app.bundleIdentifier)))
            applyFrame(app, *target);
    }
}

void WindowPositionManager::applyFrame(const RunningApplication& app, const QRectF& target) {
    auto window = mainWindowOf(accessibility_, app.pid);
    if (!window) return;
    log("Tovrika WindowPositionManager: post-wake restore " +
        (app.bundleIdentifier.isEmpty() ? QString("?") : app.bundleIdentifier) + " → " + frameText(target));
    suppressUntil_ = scheduler_.now() + suppressWindow;
    snapper_.setWindowFrame(*window, target);
}

void WindowPositionManager::applyTileMarginPreference(Defaults& d, Processes& processes, bool disabled) {
    const QString domain = "com.apple.WindowManager";
    // Without that window manager there is no margin to set and nothing to restart: storing the
    // value would only leave a preference file of another system behind.
    if (!processes.supports("/usr/bin/killall")) {
        logOnce("tile-margins", "Tovrika: tiled window margins left alone; this desktop has no such setting");
        return;
    }
    const bool wanted = !disabled;
    const QVariant stored = d.value(domain, "EnableTiledWindowMargins");
    if (stored.typeId() == QMetaType::Bool && stored.toBool() == wanted) return;
    d.setValue(domain, "EnableTiledWindowMargins", wanted);
    const QString previous =
        stored.typeId() == QMetaType::Bool ? (stored.toBool() ? "true" : "false") : QString("(none)");
    log(QString("Tovrika: EnableTiledWindowMargins %1 → %2").arg(previous, wanted ? "true" : "false"));
    if (!processes.startDetached("/usr/bin/killall", {"WindowManager"}))
        log("Tovrika: killall WindowManager failed: could not start");
}

} // namespace tovrika
