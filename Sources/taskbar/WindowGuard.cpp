// The window guard: four times a second it pushes windows of the frontmost application up off the
// bar, and hides the bar behind a full-screen window (and for auto-hide) until the pointer touches
// the bottom edge.
#include "app/Settings.h"
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarPanel.h"

#include <QCoreApplication>
#include <algorithm>

namespace tovrika {

void TaskbarPanel::guardTick() {
    updatePanelVisibility(liftIntrudingWindows());
}

QString TaskbarPanel::frontWindowsSignature(qint64 pid) {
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

bool TaskbarPanel::liftIntrudingWindows() {
    const auto screen = barScreenFrame();
    if (!screen) return false;
    auto* workspace = platform::services().find<platform::Workspace>();
    if (!workspace) return false;
    const auto front = workspace->frontmostApplication();
    if (!front || front->activationPolicy != platform::ActivationPolicy::Regular ||
        front->pid == QCoreApplication::applicationPid())
        return false;
    // A title-bar maximize still adjusting this application's window owns it for now.
    if (zoomInFlightPID_ == front->pid) return lastGuardFullscreen_;

    const QString signature = QString::number(front->pid) + ':' + frontWindowsSignature(front->pid);
    if (signature == lastGuardSignature_ && pendingIntrusionWindows_.isEmpty()) return lastGuardFullscreen_;
    lastGuardSignature_ = signature;

    auto* ax = platform::services().find<platform::Accessibility>();
    auto* screens = platform::services().find<platform::Screens>();
    if (!ax || !screens) return false;
    const auto windows = ax->readableWindows(front->pid);
    if (!windows) return false;
    const auto space = screens->coordinateSpace();
    const double top = screen->y() + barHeight();
    const bool autoHide = Settings::shared().flag(Settings::Key::taskbarAutoHideEnabled, false);
    bool result = false;
    // Every window over the bar at the last scan and still there now is lifted; the rest wait a
    // scan. One pending set for all windows, so two windows over the bar are both lifted.
    QList<quint32> stillPending;
    for (const auto& w : *windows) {
        const QRectF frame = space.topLeftToGlobal(w.frame);
        if (frame.isEmpty() || !frame.intersects(*screen)) continue;
        if (!w.standard) continue;
        if (w.fullScreen) {
            result = true;
            continue;
        }
        if (autoHide) continue;
        if (frame.y() >= top - 1) continue; // not over the bar: forgotten if it was pending
        if (!pendingIntrusionWindows_.contains(w.number)) {
            stillPending.append(w.number);
            continue;
        }
        const double newHeight = frame.y() + frame.height() - top;
        if (newHeight < 100) continue; // too short once lifted: left where it is
        const QRectF lifted(frame.x(), top, frame.width(), newHeight);
        zlog("guard: LIFTING (confirmed 2nd tick) frame=" + taskbar::rectText(frame) + " -> " +
             taskbar::rectText(lifted));
        const int generation = ++frameOpGeneration_;
        setWindowFrame(w.number, lifted);
        platform::service<platform::Scheduler>().after(
            0.15, [this, window = w.number, lifted, generation] { nudge(window, lifted, generation, 1); });
    }
    pendingIntrusionWindows_ = stillPending;
    lastGuardFullscreen_ = result;
    return result;
}

void TaskbarPanel::setWindowFrame(quint32 window, const QRectF& global) {
    auto* ax = platform::services().find<platform::Accessibility>();
    auto* screens = platform::services().find<platform::Screens>();
    if (!ax || !screens) return;
    const QRectF topLeft = screens->coordinateSpace().globalToTopLeft(global);
    ax->setPosition(window, topLeft.topLeft());
    ax->setSize(window, topLeft.size());
}

// A short shrink and back makes applications that ignored the move lay themselves out again.
void TaskbarPanel::nudge(quint32 window, QRectF lifted, int generation, int step) {
    if (!running_ || frameOpGeneration_ != generation) return; // a newer lift or maximize owns it
    if (step == 1) {
        zlog("nudge: -8pt on " + taskbar::rectText(lifted));
        setWindowFrame(window, QRectF(lifted.x(), lifted.y(), lifted.width(), lifted.height() - 8));
        platform::service<platform::Scheduler>().after(
            0.15, [this, window, lifted, generation] { nudge(window, lifted, generation, 2); });
    } else {
        zlog("nudge: restore " + taskbar::rectText(lifted));
        setWindowFrame(window, lifted);
    }
}

void TaskbarPanel::updatePanelVisibility(bool fullscreenActive) {
    if (!running_ || !view_) return;
    const auto screen = barScreenFrame();
    if (!screen) return;
    const bool autoHide = Settings::shared().flag(Settings::Key::taskbarAutoHideEnabled, false);
    if (!fullscreenActive && !autoHide) {
        ++nonFullscreenTicks_;
        if (panelHiddenForFullscreen_ && nonFullscreenTicks_ > 1) {
            view_->setShown(true);
            panelHiddenForFullscreen_ = false;
        }
        return;
    }
    nonFullscreenTicks_ = 0;
    auto* pointer = platform::services().find<platform::GlobalPointer>();
    if (!pointer) return;
    const double y = pointer->cursorPosition().y();
    if (panelHiddenForFullscreen_ && y <= screen->y() + 2) {
        view_->setShown(true);
        panelHiddenForFullscreen_ = false;
    } else if (!panelHiddenForFullscreen_ && y > screen->y() + barHeight()) {
        view_->setShown(false);
        panelHiddenForFullscreen_ = true;
    }
}

} // namespace tovrika
