#pragma once
// Frames set insistently: another program's window is moved and sized, then checked and set again
// until it holds the frame or the attempts run out. A lift or a maximize takes the window over, so
// earlier delayed steps stop.
#include <QRectF>
#include <optional>

namespace tovrika {

class TaskbarPanel;

class InsistentFrames {
public:
    explicit InsistentFrames(TaskbarPanel& panel) : panel_(panel) {}

    // `frame` in Qt global coordinates.
    void apply(const QRectF& frame, quint32 window, int attempts);
    std::optional<qint64> zoomInFlightPID() const { return zoomInFlightPID_; }
    int generation() const { return frameOpGeneration_; }
    int nextGeneration() { return ++frameOpGeneration_; }

private:
    void check(QRectF frame, quint32 window, int attemptsLeft, int generation, std::optional<qint64> pid);

    TaskbarPanel& panel_;
    int frameOpGeneration_ = 0;
    int zoomGeneration_ = 0;
    std::optional<qint64> zoomInFlightPID_;
};

} // namespace tovrika
