#include "taskbar/WindowGuard.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "taskbar/InsistentFrames.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarStage.h"

#include <QCoreApplication>
#include <algorithm>

namespace tovrika {
namespace {
bool autoHideOn(const Settings& settings) {
    return settings.flag(Settings::Key::taskbarAutoHideEnabled);
}
} // namespace

WindowGuard::~WindowGuard() {
    unsubscribe();
    if (auto* s = platform::services().find<platform::Scheduler>(); s && timer_) s->cancel(*timer_);
}

void WindowGuard::unsubscribe() {
    auto& services = platform::services();
    if (auto* a = services.find<platform::Accessibility>(); a && windowsObserver_)
        a->removeWindowsObserver(*windowsObserver_);
    if (auto* w = services.find<platform::WindowServer>(); w && listObserver_)
        w->removeListObserver(*listObserver_);
    windowsObserver_.reset();
    listObserver_.reset();
}

void WindowGuard::start() {
    running_ = true;
    hiddenForFullscreen_ = false;
    auto& services = platform::services();
    if (auto* a = services.find<platform::Accessibility>(); a && !windowsObserver_)
        windowsObserver_ = a->addWindowsObserver([this](platform::WindowNumber) { windowsMayHaveChanged(); });
    if (auto* w = services.find<platform::WindowServer>(); w && !listObserver_)
        listObserver_ = w->addListObserver([this] { windowsMayHaveChanged(); });
    windowsMayHaveChanged();
}

void WindowGuard::stop() {
    unsubscribe();
    if (timer_) platform::service<platform::Scheduler>().cancel(*timer_);
    timer_.reset();
    running_ = false;
    lastScanAt_ = -1e9;
    hiddenForFullscreen_ = false;
    pending_.clear();
    lastSignature_.clear();
    lastFullscreen_ = false;
    nonFullscreenScans_ = 0;
    watchingFront_ = false;
}

void WindowGuard::windowsMayHaveChanged() {
    if (!running_) return;
    if (timer_ && !timerIsWatch_) return; // a scan is coming within the interval anyway
    const double since = platform::service<platform::Scheduler>().now() - lastScanAt_;
    if (since < scanInterval) { // a burst: one more scan when the interval is over
        arm(scanInterval - since, false);
        return;
    }
    scan();
    armNext();
}

// A pending window is lifted by a second look, and the bar comes back after two scans without
// full screen; both need the next scan whether or not an event comes.
bool WindowGuard::needsSecondLook() const {
    return !pending_.isEmpty() || (hiddenForFullscreen_ && !lastFullscreen_ && !autoHideOn(bar_.settings()));
}

void WindowGuard::arm(double seconds, bool watch) {
    auto& s = platform::service<platform::Scheduler>();
    if (timer_) s.cancel(*timer_);
    timerIsWatch_ = watch;
    timer_ = s.after(seconds, [this] {
        timer_.reset();
        scan();
        armNext();
    });
}

void WindowGuard::armNext() {
    if (needsSecondLook())
        arm(scanInterval, false);
    else if (watchingFront_ && !windowsObserver_)
        arm(watchInterval, true);
}

void WindowGuard::scan() {
    ++scans_;
    lastScanAt_ = platform::service<platform::Scheduler>().now();
    updatePanelVisibility(liftIntrudingWindows());
}

QString WindowGuard::frontWindowsSignature(qint64 pid) {
    auto* server = platform::services().find<platform::WindowServer>();
    if (!server) return {};
    QStringList entries;
    for (const auto& w : server->windowList(true)) {
        if (w.ownerPid != pid) continue;
        entries << QStringLiteral("%1,%2,%3,%4")
                       .arg(qint64(w.bounds.x()))
                       .arg(qint64(w.bounds.y()))
                       .arg(qint64(w.bounds.width()))
                       .arg(qint64(w.bounds.height()));
    }
    // Sorted, so bringing another window forward changes nothing.
    entries.sort();
    return entries.join('|');
}

bool WindowGuard::liftIntrudingWindows() {
    const auto screen = taskbar::barScreenFrame();
    if (!screen) return false;
    auto* workspace = platform::services().find<platform::Workspace>();
    if (!workspace) return false;
    const auto front = workspace->frontmostApplication();
    watchingFront_ = false;
    if (!front || front->activationPolicy != platform::ActivationPolicy::Regular ||
        front->pid == QCoreApplication::applicationPid())
        return false;
    // Without window notices from the platform, another program in front is looked at on the
    // slow watch interval.
    watchingFront_ = true;
    // A title-bar maximize still adjusting this application's window owns it for now.
    if (frames_.zoomInFlightPID() == front->pid) return lastFullscreen_;

    const QString signature = QString::number(front->pid) + ':' + frontWindowsSignature(front->pid);
    if (signature == lastSignature_ && pending_.isEmpty()) return lastFullscreen_;
    lastSignature_ = signature;

    auto* ax = platform::services().find<platform::Accessibility>();
    if (!ax) return false;
    const auto windows = ax->readableWindows(front->pid);
    if (!windows) return false;
    const double barTop = screen->bottom() - bar_.height();
    const bool autoHide = autoHideOn(bar_.settings());
    bool result = false;
    // Every window over the bar at the last scan and still there now is lifted; the rest wait a
    // scan. One pending set for all windows, so two windows over the bar are both lifted.
    QList<quint32> stillPending;
    for (const auto& w : *windows) {
        const QRectF& frame = w.frame;
        if (frame.isEmpty() || !frame.intersects(*screen)) continue;
        if (!w.standard) continue;
        if (w.fullScreen) {
            result = true;
            continue;
        }
        if (autoHide) continue;
        if (frame.bottom() <= barTop + 1) continue; // not over the bar: forgotten if it was pending
        if (!pending_.contains(w.number)) {
            stillPending.append(w.number);
            continue;
        }
        const double newHeight = barTop - frame.y();
        if (newHeight < 100) continue; // too short once lifted: left where it is
        const QRectF lifted(frame.x(), frame.y(), frame.width(), newHeight);
        TaskbarDebugLog::zlog("guard: LIFTING (confirmed 2nd tick) frame=" + taskbar::rectText(frame) +
                              " -> " + taskbar::rectText(lifted));
        const int generation = frames_.nextGeneration();
        setWindowFrame(w.number, lifted);
        platform::service<platform::Scheduler>().after(
            0.15, [this, window = w.number, lifted, generation] { nudge(window, lifted, generation, 1); });
    }
    pending_ = stillPending;
    lastFullscreen_ = result;
    return result;
}

void WindowGuard::setWindowFrame(quint32 window, const QRectF& frame) {
    auto* ax = platform::services().find<platform::Accessibility>();
    if (!ax) return;
    ax->setPosition(window, frame.topLeft());
    ax->setSize(window, frame.size());
}

// A short shrink and back makes applications that ignored the move lay themselves out again.
void WindowGuard::nudge(quint32 window, QRectF lifted, int generation, int step) {
    if (!running_ || frames_.generation() != generation) return; // a newer lift or maximize owns it
    if (step == 1) {
        TaskbarDebugLog::zlog("nudge: -8pt on " + taskbar::rectText(lifted));
        setWindowFrame(window, QRectF(lifted.x(), lifted.y() + 8, lifted.width(), lifted.height() - 8));
        platform::service<platform::Scheduler>().after(
            0.15, [this, window, lifted, generation] { nudge(window, lifted, generation, 2); });
    } else {
        TaskbarDebugLog::zlog("nudge: restore " + taskbar::rectText(lifted));
        setWindowFrame(window, lifted);
        windowsMayHaveChanged(); // a window that refused the frame is seen over the bar again
    }
}

void WindowGuard::updatePanelVisibility(bool fullscreenActive) {
    TaskbarView* view = bar_.view();
    if (!running_ || !view) return;
    const auto screen = taskbar::barScreenFrame();
    if (!screen) return;
    if (!fullscreenActive && !autoHideOn(bar_.settings())) {
        ++nonFullscreenScans_;
        if (hiddenForFullscreen_ && nonFullscreenScans_ > 1) {
            view->setShown(true);
            hiddenForFullscreen_ = false;
        }
        return;
    }
    nonFullscreenScans_ = 0;
    auto* pointer = platform::services().find<platform::GlobalPointer>();
    if (!pointer) return;
    const double y = pointer->cursorPosition().y();
    if (hiddenForFullscreen_ && y >= screen->bottom() - 2) {
        view->setShown(true);
        hiddenForFullscreen_ = false;
    } else if (!hiddenForFullscreen_ && y < screen->bottom() - bar_.height()) {
        view->setShown(false);
        hiddenForFullscreen_ = true;
    }
}

} // namespace tovrika
