#pragma once
// Close button hook: closing the last standard window of a regular application quits it.
// Points are Qt global coordinates, as the event tap's events carry them.
#include "windows/MinimizeToPanel.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

class CloseButtonQuitter {
public:
    static const QSet<QString>& blacklistedBundleIDs();
    // Returns at once; the check runs later on the main queue.
    void handleMouseDown(QPointF at);
    static std::optional<qint64> pidIfClosingLastWindow(QPointF at);
    // The process when it is a regular application, not this program nor one never quit, with
    // fewer than two standard windows.
    static std::optional<qint64> candidate(qint64 pid);
    // Nothing when the application's window list cannot be read.
    static std::optional<int> countStandardWindows(qint64 pid);

private:
    TitleBarButtonWatch watch_{platform::WindowChange::closed};
    // The queued check holds this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
