#pragma once
// The bar's clock and the calendar popover a click on it opens. The text is set again when what it
// shows changes (the next minute), not on a fixed period.
#include "platform/Scheduler.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarPopups.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

class TaskbarStage;
namespace platform {
class ApplicationHost;
}

class TaskbarClock {
public:
    // `host` (may be null) brings the suite forward for the calculator.
    TaskbarClock(TaskbarStage& bar, platform::Scheduler& scheduler, platform::Workspace& workspace,
                 platform::ApplicationHost* host)
        : bar_(bar), scheduler_(scheduler), workspace_(workspace), host_(host) {}
    ~TaskbarClock();
    void start();
    void stop();
    bool timerArmed() const { return timer_.has_value(); }

    void updateClock();
    QString clockText() const { return clockText_; }
    static QString clockFormat(const QLocale& locale);
    static QString calendarTitleFormat(const QLocale& locale);
    // Seconds from `now` until a text in `format` next changes (the next second or minute).
    static double secondsToNextChange(const QDateTime& now, const QString& format);

    void clockClicked();
    bool calendarShown() const;
    TaskbarPopupView* calendarPopover() const { return popover_.get(); }
    void openSystemCalendar();
    void openCalculatorApp();
    void openDateTimeSettings();

private:
    void armTimer();

    TaskbarStage& bar_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::ApplicationHost* host_;
    QString clockText_;
    std::optional<platform::TimerId> timer_;
    std::optional<platform::ObserverToken> wakeObserver_;
    std::unique_ptr<TaskbarPopupView> popover_;
};

} // namespace tovrika
