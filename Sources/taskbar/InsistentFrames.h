#pragma once
// Frames set insistently: another program's window is moved and sized, then checked and set again
// until it holds the frame or the attempts run out. A lift or a maximize takes the window over, so
// earlier delayed steps stop.
#include <QRectF>
#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class Accessibility;
class Scheduler;
} // namespace platform

class InsistentFrames {
public:
    // `released` hears when a frame held or the attempts ran out: the window is free to be moved again.
    InsistentFrames(std::function<void()> released, platform::Scheduler& scheduler,
                    platform::Accessibility* accessibility)
        : released_(std::move(released)), scheduler_(scheduler), accessibility_(accessibility) {}

    // `frame` in Qt global coordinates.
    void apply(const QRectF& frame, quint32 window, int attempts);
    std::optional<qint64> zoomInFlightPID() const { return zoomInFlightPID_; }
    int generation() const { return frameOpGeneration_; }
    int nextGeneration() { return ++frameOpGeneration_; }

private:
    void check(QRectF frame, quint32 window, int attemptsLeft, int generation, std::optional<qint64> pid);

    std::function<void()> released_;
    platform::Scheduler& scheduler_;
    platform::Accessibility* accessibility_;
    int frameOpGeneration_ = 0;
    int zoomGeneration_ = 0;
    std::optional<qint64> zoomInFlightPID_;
};

} // namespace tovrika
