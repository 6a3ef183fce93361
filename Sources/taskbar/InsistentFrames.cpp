#include "taskbar/InsistentFrames.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "taskbar/TaskbarGeometry.h"
#include "taskbar/TaskbarLog.h"
#include "taskbar/TaskbarModel.h"

namespace tovrika {
void InsistentFrames::apply(const QRectF& frame, quint32 window, int attempts) {
    ++frameOpGeneration_;
    const int generation = ++zoomGeneration_;
    auto& ax = *accessibility_;
    std::optional<qint64> pid;
    if (auto w = ax.window(window)) {
        pid = w->pid;
        zoomInFlightPID_ = w->pid;
    }
    ax.setPosition(window, frame.topLeft()); // gently: position, then size
    ax.setSize(window, frame.size());
    scheduler_.after(0.4, [this, frame, window, attempts, generation, pid] {
        check(frame, window, attempts, generation, pid);
    });
}

void InsistentFrames::check(QRectF frame, quint32 window, int attemptsLeft, int generation,
                            std::optional<qint64> pid) {
    if (zoomGeneration_ != generation) return; // a newer request owns the window now
    auto& ax = *accessibility_;
    QRectF actual;
    if (auto w = ax.window(window)) actual = w->frame;
    auto text = [](const QRectF& r) { return taskbar::rectText(r); };
    auto release = [&] {
        if (!pid || zoomInFlightPID_ != pid) return;
        zoomInFlightPID_.reset();
        if (released_) released_(); // the guard left the application alone meanwhile
    };
    if (taskbar::framesRoughlyEqual(actual, frame)) {
        TaskbarDebugLog::zlog(scheduler_, "zoom converged: " + text(actual));
        release();
        return;
    }
    TaskbarDebugLog::zlog(scheduler_, QStringLiteral("zoom verify(%1): actual=%2 target=%3")
                                          .arg(attemptsLeft)
                                          .arg(text(actual), text(frame)));
    if (attemptsLeft < 1) {
        release();
        return;
    }
    ax.setSize(window, frame.size()); // size, position, size
    ax.setPosition(window, frame.topLeft());
    ax.setSize(window, frame.size());
    scheduler_.after(0.4, [this, frame, window, attemptsLeft, generation, pid] {
        check(frame, window, attemptsLeft - 1, generation, pid);
    });
}

} // namespace tovrika
