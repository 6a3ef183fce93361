#pragma once
// The window guard: pushes windows of the frontmost application up off the bar, and hides the bar
// behind a full-screen window (and for auto-hide) until the pointer touches the bottom edge; brought
// back over a full-screen window, the bar stands above it.
// It scans when something may have changed a window (an application event, the pointer, a setting,
// the screens), at most four times a second; while the guard keeps the bar hidden, the platform
// watches the screen's bottom edge for the pointer, and while the bar shows, the bar hears it leave; a
// quarter-second timer runs only while such events keep coming or a scan waits for its confirming second
// look. Window moves, focus changes and windows opening or closing come from the platform's window events;
// only where it announces none does a slow timer look while another program is in front.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace tovrika {

class InsistentFrames;
class TaskbarStage;
namespace platform {
class Accessibility;
class GlobalPointer;
class Screens;
class WindowServer;
class Workspace;
} // namespace platform

class WindowGuard {
public:
    static constexpr double scanInterval = 0.25;
    // Without window events from the platform, another program's windows are looked at this often
    // while one is in front.
    static constexpr double watchInterval = 5.0;

    // What the guard can reach of the platform; a null one it does without.
    struct Services {
        platform::Scheduler& scheduler;
        platform::Workspace& workspace;
        platform::Accessibility* accessibility = nullptr;
        platform::WindowServer* windowServer = nullptr;
        platform::GlobalPointer* pointer = nullptr;
        platform::Screens* screens = nullptr;
    };
    WindowGuard(TaskbarStage& bar, InsistentFrames& frames, const Services& services)
        : bar_(bar), frames_(frames), scheduler_(services.scheduler), workspace_(services.workspace),
          accessibility_(services.accessibility), windowServer_(services.windowServer),
          pointer_(services.pointer), screens_(services.screens) {}
    ~WindowGuard();
    void start();
    void stop();

    // Something may have opened, closed, moved or changed a window, or moved the pointer.
    void windowsMayHaveChanged();
    // One scan: lifts windows off the bar, then the bar's visibility.
    void scan();
    bool liftIntrudingWindows();
    void updatePanelVisibility(bool fullscreenActive);
    bool panelHiddenForFullscreen() const { return hiddenForFullscreen_; }
    // The bottom strip watched for the pointer while the bar is hidden.
    bool watchingEdge() const { return edgeWatch_.has_value(); }
    // The frontmost application's on-screen window bounds, sorted: changes when one opens,
    // closes, moves or resizes.
    QString frontWindowsSignature(qint64 pid) const;
    // Windows seen over the bar at the last scan, lifted when the next scan still finds them.
    const QList<quint32>& pendingIntrusionWindows() const { return pending_; }
    bool timerArmed() const { return timer_.has_value(); }
    int scans() const { return scans_; }
    void setWindowFrame(quint32 window, const QRectF& frame);

private:
    void unsubscribe();
    void arm(double seconds, bool watch);
    void armNext();
    bool needsSecondLook() const;
    void nudge(quint32 window, QRectF lifted, int generation, int step);
    void setHidden(bool hidden);
    void watchEdge(const std::optional<QRectF>& strip);
    void stackAbove(std::optional<quint32> window);

    TaskbarStage& bar_;
    InsistentFrames& frames_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Accessibility* accessibility_;
    platform::WindowServer* windowServer_;
    platform::GlobalPointer* pointer_;
    platform::Screens* screens_;
    bool running_ = false;
    bool hiddenForFullscreen_ = false;
    QList<quint32> pending_;
    QString lastSignature_;
    bool lastFullscreen_ = false;
    // The full-screen window of the last scan that found one, and the one the shown bar is
    // stacked above.
    std::optional<quint32> fullScreenWindow_;
    std::optional<quint32> stackedAbove_;
    int nonFullscreenScans_ = 0;
    std::optional<platform::TimerId> timer_;
    bool timerIsWatch_ = false;
    double lastScanAt_ = -1e9;
    bool watchingFront_ = false;
    int scans_ = 0;
    std::optional<quint64> windowsObserver_;
    std::optional<quint64> listObserver_;
    std::optional<platform::ObserverToken> edgeWatch_;
    QRectF edgeStrip_;
};

} // namespace tovrika
