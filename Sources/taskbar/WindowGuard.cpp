#include "taskbar/WindowGuard.h"
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Screens.h"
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
    watchEdge(std::nullopt);
    unsubscribe();
    if (timer_) scheduler_.cancel(*timer_);
}

void WindowGuard::unsubscribe() {
    if (accessibility_ && windowsObserver_) accessibility_->removeWindowsObserver(*windowsObserver_);
    if (windowServer_ && listObserver_) windowServer_->removeListObserver(*listObserver_);
    windowsObserver_.reset();
    listObserver_.reset();
}

void WindowGuard::start() {
    running_ = true;
    hiddenForFullscreen_ = false;
    if (accessibility_ && !windowsObserver_)
        windowsObserver_ =
            accessibility_->addWindowsObserver([this](platform::WindowNumber) { windowsMayHaveChanged(); });
    if (windowServer_ && !listObserver_)
        listObserver_ = windowServer_->addListObserver([this] { windowsMayHaveChanged(); });
    windowsMayHaveChanged();
}

void WindowGuard::stop() {
    watchEdge(std::nullopt);
    unsubscribe();
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
    running_ = false;
    lastScanAt_ = -1e9;
    hiddenForFullscreen_ = false;
    pending_.clear();
    lastSignature_.clear();
    lastFullscreen_ = false;
    fullScreenWindow_.reset();
    stackedAbove_.reset();
    nonFullscreenScans_ = 0;
    watchingFront_ = false;
}

void WindowGuard::windowsMayHaveChanged() {
    if (!running_) return;
    if (timer_ && !timerIsWatch_) return; // a scan is coming within the interval anyway
    const double since = scheduler_.now() - lastScanAt_;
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
    auto& s = scheduler_;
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
    lastScanAt_ = scheduler_.now();
    updatePanelVisibility(liftIntrudingWindows());
}

QString WindowGuard::frontWindowsSignature(qint64 pid) const {
    auto* server = windowServer_;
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
    const auto screen = taskbar::barScreenFrame(screens_);
    if (!screen) return false;
    const auto front = workspace_.frontmostApplication();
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

    auto* ax = accessibility_;
    if (!ax) return false;
    const auto windows = ax->readableWindows(front->pid);
    if (!windows) return false;
    const double barTop = screen->bottom() - bar_.height();
    const bool autoHide = autoHideOn(bar_.settings());
    bool result = false;
    std::optional<quint32> fullScreenWindow;
    // Every window over the bar at the last scan and still there now is lifted; the rest wait a
    // scan. One pending set for all windows, so two windows over the bar are both lifted.
    QList<quint32> stillPending;
    for (const auto& w : *windows) {
        const QRectF& frame = w.frame;
        if (frame.isEmpty() || !frame.intersects(*screen)) continue;
        if (!w.standard) continue;
        if (w.fullScreen) {
            result = true;
            if (!fullScreenWindow) fullScreenWindow = w.number; // the front one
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
        TaskbarDebugLog::zlog(scheduler_, "guard: LIFTING (confirmed 2nd tick) frame=" +
                                              taskbar::rectText(frame) + " -> " + taskbar::rectText(lifted));
        const int generation = frames_.nextGeneration();
        setWindowFrame(w.number, lifted);
        scheduler_.after(
            0.15, [this, window = w.number, lifted, generation] { nudge(window, lifted, generation, 1); });
    }
    pending_ = stillPending;
    lastFullscreen_ = result;
    fullScreenWindow_ = fullScreenWindow;
    return result;
}

void WindowGuard::setWindowFrame(quint32 window, const QRectF& frame) {
    auto* ax = accessibility_;
    if (!ax) return;
    ax->setPosition(window, frame.topLeft());
    ax->setSize(window, frame.size());
}

// A short shrink and back makes applications that ignored the move lay themselves out again.
void WindowGuard::nudge(quint32 window, QRectF lifted, int generation, int step) {
    if (!running_ || frames_.generation() != generation) return; // a newer lift or maximize owns it
    if (step == 1) {
        TaskbarDebugLog::zlog(scheduler_, "nudge: -8pt on " + taskbar::rectText(lifted));
        setWindowFrame(window, QRectF(lifted.x(), lifted.y() + 8, lifted.width(), lifted.height() - 8));
        scheduler_.after(0.15, [this, window, lifted, generation] { nudge(window, lifted, generation, 2); });
    } else {
        TaskbarDebugLog::zlog(scheduler_, "nudge: restore " + taskbar::rectText(lifted));
        setWindowFrame(window, lifted);
        windowsMayHaveChanged(); // a window that refused the frame is seen over the bar again
    }
}

void WindowGuard::updatePanelVisibility(bool fullscreenActive) {
    TaskbarView* view = bar_.view();
    if (!running_ || !view) return;
    const auto screen = taskbar::barScreenFrame(screens_);
    if (!screen) return;
    if (!fullscreenActive && !autoHideOn(bar_.settings())) {
        ++nonFullscreenScans_;
        if (hiddenForFullscreen_ && nonFullscreenScans_ > 1) setHidden(false);
        stackAbove(std::nullopt);
        return;
    }
    nonFullscreenScans_ = 0;
    auto* pointer = pointer_;
    if (!pointer) return;
    const double y = pointer->cursorPosition().y();
    if (hiddenForFullscreen_ && y >= screen->bottom() - 2)
        setHidden(false);
    else if (!hiddenForFullscreen_ && y < screen->bottom() - bar_.height() && !view->popupOpen())
        setHidden(true); // a menu of the bar keeps it up: the menu would be left hanging in the air
    // The bottom two points, watched while hidden: the pointer placed there makes no device motion
    // that the pointer monitor could report.
    watchEdge(hiddenForFullscreen_
                  ? std::optional<QRectF>(QRectF(screen->x(), screen->bottom() - 2, screen->width(), 2))
                  : std::nullopt);
    // A window manager keeps the focused full-screen window above every dock: the bar brought back
    // over it would lie underneath, unseen and deaf to the pointer leaving.
    stackAbove(hiddenForFullscreen_ || !fullscreenActive ? std::nullopt : fullScreenWindow_);
}

void WindowGuard::setHidden(bool hidden) {
    if (TaskbarView* view = bar_.view()) view->setShown(!hidden);
    hiddenForFullscreen_ = hidden;
    if (!hidden) watchEdge(std::nullopt);
}

void WindowGuard::stackAbove(std::optional<quint32> window) {
    if (window == stackedAbove_) return;
    stackedAbove_ = window;
    if (TaskbarView* view = bar_.view()) view->setStackedAbove(window);
}

void WindowGuard::watchEdge(const std::optional<QRectF>& strip) {
    auto* pointer = pointer_;
    if (!pointer) return;
    if (edgeWatch_ && (!strip || *strip != edgeStrip_)) {
        pointer->unwatchRegion(*edgeWatch_);
        edgeWatch_.reset();
    }
    if (!strip || edgeWatch_) return;
    edgeStrip_ = *strip;
    edgeWatch_ = pointer->watchRegion(*strip, [this](const QPointF&) { windowsMayHaveChanged(); });
}

} // namespace tovrika
