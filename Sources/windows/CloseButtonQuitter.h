#pragma once
// Close button hook: closing the last standard window of a regular application quits it.
// Points are Qt global coordinates, as the event tap's events carry them.
#include <QPointF>
#include <QSet>
#include <QString>
#include <optional>

namespace tovrika {

struct CloseButtonQuitter {
    CloseButtonQuitter() = delete;
    static const QSet<QString>& blacklistedBundleIDs();
    // Returns at once; the check runs later on the main queue.
    static void handleMouseDown(QPointF at);
    static std::optional<qint64> pidIfClosingLastWindow(QPointF at);
    // The process when it is a regular application, not this program nor one never quit, with
    // fewer than two standard windows.
    static std::optional<qint64> candidate(qint64 pid);
    // Nothing when the application's window list cannot be read.
    static std::optional<int> countStandardWindows(qint64 pid);
};

} // namespace tovrika
