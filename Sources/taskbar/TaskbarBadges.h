#pragma once
// The launcher badges (unread counts) shown on the application buttons.
#include "platform/Scheduler.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace tovrika {

class AppRow;
class TaskbarStage;
namespace platform {
class LauncherBadges;
class Workspace;
} // namespace platform

class TaskbarBadges {
public:
    // A badge source that announces no change is read again on this period (and on every
    // application event).
    static constexpr double pollInterval = 5.0;

    // Without `source` (may be null) no application shows a badge.
    TaskbarBadges(TaskbarStage& bar, const AppRow& row, platform::Scheduler& scheduler,
                  platform::Workspace& workspace, platform::LauncherBadges* source)
        : bar_(bar), row_(row), scheduler_(scheduler), workspace_(workspace), launcherBadges_(source) {}
    ~TaskbarBadges();
    void start();
    void stop();
    bool timerArmed() const { return timer_.has_value(); }
    bool observing() const { return observer_.has_value(); }

    void updateBadges();
    QMap<QString, QString> fetchDockBadges();
    const QMap<QString, QString>& lastBadges() const { return last_; }
    // The badge each row entry shows (none for separators and unbadged buttons).
    std::optional<QString> badgeValue(int rowIndex) const;
    // A new row: nothing is shown on it yet; the last badges go on it at once.
    void rowRebuilt();

private:
    void apply();

    TaskbarStage& bar_;
    const AppRow& row_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::LauncherBadges* launcherBadges_;
    std::optional<platform::TimerId> timer_;
    std::optional<quint64> observer_;
    int debugPolls_ = 0;
    QMap<QString, QString> last_;
    QList<std::optional<QString>> shown_;
};

} // namespace tovrika
