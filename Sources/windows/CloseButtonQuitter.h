#pragma once
// Close button hook: closing the last standard window of a regular application quits it.
// Points are Qt global coordinates, as the event tap's events carry them.
#include "platform/Workspace.h"
#include "windows/MinimizeToPanel.h"

#include <QHash>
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
                       platform::Workspace& workspace, platform::Bundle& bundle);
    ~CloseButtonQuitter();
    CloseButtonQuitter(const CloseButtonQuitter&) = delete;
    CloseButtonQuitter& operator=(const CloseButtonQuitter&) = delete;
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
    void quitIfNoWindowLeft(qint64 pid);
    // Asks the application to quit when it shows no standard window; with one still listed, the
    // check may be made again once the application leaves the list.
    void check(qint64 pid, const platform::RunningApplication& app, bool mayWaitForList);
    // Running, or gone from the list a moment ago: where applications are known by their windows
    // (X11), one whose last window has gone is no longer listed, though it still runs.
    std::optional<platform::RunningApplication> application(qint64 pid) const;

    platform::Accessibility* accessibility_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Bundle& bundle_;
    TitleBarButtonWatch watch_;
    platform::ObserverToken workspaceObserver_ = 0;
    struct Gone {
        platform::RunningApplication app;
        double at = 0;
    };
    QHash<qint64, Gone> gone_;
    // Applications whose closed last window was still listed; `at` is when the wait ends.
    QHash<qint64, Gone> awaitingList_;
    // The queued check holds this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
