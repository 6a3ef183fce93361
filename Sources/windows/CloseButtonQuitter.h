#pragma once
// Close button hook: closing the last standard window of a regular application quits it.
// Points are Qt global coordinates, as the event tap's events carry them.
#include "platform/Workspace.h"
#include "windows/MinimizeToPanel.h"

#include <QPointF>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

namespace platform {
class Bundle;
}

class CloseButtonQuitter {
public:
    // Without the accessibility service no close is seen.
    CloseButtonQuitter(platform::Accessibility* accessibility, platform::Scheduler& scheduler,
                       platform::Workspace& workspace, platform::Bundle& bundle)
        : accessibility_(accessibility), scheduler_(scheduler), workspace_(workspace), bundle_(bundle),
          watch_(platform::WindowChange::closed, accessibility, scheduler) {}
    static const QSet<QString>& blacklistedBundleIDs();
    // Returns at once; the check runs later on the main queue.
    void handleMouseDown(QPointF at);
    std::optional<qint64> pidIfClosingLastWindow(QPointF at) const;
    // The process when it is a regular application, not this program nor one never quit, with
    // fewer than two standard windows.
    std::optional<qint64> candidate(qint64 pid) const;
    // Nothing when the application's window list cannot be read.
    std::optional<int> countStandardWindows(qint64 pid) const;

private:
    void quitIfNoWindowLeft(qint64 pid, std::optional<platform::RunningApplication> seen = std::nullopt);

    platform::Accessibility* accessibility_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Bundle& bundle_;
    TitleBarButtonWatch watch_;
    // The queued check holds this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
