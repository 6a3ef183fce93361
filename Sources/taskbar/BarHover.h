#pragma once
// The pointer over the bar: hover colours, the bar's own tooltips after a short wait, and the
// window previews that follow the application buttons. Its pointer monitor also tells the window
// guard that the user's hand is at work.
#include "platform/ObserverList.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

class TaskbarStage;
class WindowGuard;
namespace platform {
class GlobalPointer;
class Screens;
} // namespace platform

class BarHover {
public:
    // Without `pointer` or `screens` (may be null) there are no tooltips.
    BarHover(TaskbarStage& bar, WindowGuard& guard, platform::Scheduler& scheduler,
             platform::GlobalPointer* pointer, platform::Screens* screens)
        : bar_(bar), guard_(guard), scheduler_(scheduler), pointer_(pointer), screens_(screens) {}
    void start();
    void stop();
    int monitors() const { return int(monitors_.size()); }

    void mouseMoved(const QPointF& global);
    void updateTooltip(const QPointF& global);
    void dismissTooltip();
    // Closes the tooltip, shown or waiting, when one of the program's popups is open.
    void popupMayHaveOpened();
    std::optional<QString> tipText() const { return tipText_; }
    bool tooltipShown() const { return tipShown_; }

private:
    void showTooltip(const QString& text);

    TaskbarStage& bar_;
    WindowGuard& guard_;
    platform::Scheduler& scheduler_;
    platform::GlobalPointer* pointer_;
    platform::Screens* screens_;
    QList<platform::ObserverToken> monitors_;
    std::unique_ptr<QObject> localMonitor_;
    std::optional<platform::TimerId> tipTimer_;
    std::optional<QString> tipText_;
    bool tipShown_ = false;
};

} // namespace tovrika
