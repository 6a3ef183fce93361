#pragma once
// Auto-snap of windows dragged near a snap zone, and per-application window position memory.
#include "platform/Accessibility.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "windows/WindowSnapper.h"

#include <QRectF>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarPlacement;
namespace platform {
class Bundle;
class Defaults;
class Processes;
} // namespace platform

class WindowPositionManager {
public:
    static constexpr const char* positionsDefaultsKey = "tovrika.windowPositions";
    // How long a frame must stay the same to count as settled.
    static constexpr double pollInterval = 0.25;
    static constexpr double suppressWindow = 0.6;
    static constexpr double snapTolerance = 40;
    static constexpr int maxRestoreAttempts = 8;

    // Without the accessibility service no window is read or moved.
    WindowPositionManager(Settings& settings, platform::Scheduler& scheduler, platform::Workspace& workspace,
                          platform::Screens& screens, platform::Bundle& bundle,
                          platform::Accessibility* accessibility)
        : settings_(settings), scheduler_(scheduler), workspace_(workspace), screens_(screens),
          bundle_(bundle), accessibility_(accessibility), snapper_(accessibility, workspace, screens) {}
    // Starts watching; when already running, looks at the focused window again (a flag changed).
    void start();
    void stop();
    bool isRunning() const { return isRunning_; }
    // Whether a look is planned (seen by tests waiting for the manager to come to rest).
    bool lookPlanned() const { return pollTimer_.has_value(); }
    // Makes the window manager's tiled-window margins the opposite of `disabled`.
    static void applyTileMarginPreference(platform::Defaults& defaults, platform::Processes& processes,
                                          bool disabled);

    // The zone a frame is within the snap tolerance of; nothing when it matches none or already sits
    // exactly on the first zone it matches.
    static std::optional<QRectF> nearestSnapZone(const QRectF& frame, const platform::Screen& screen,
                                                 TaskbarPlacement* taskbar);
    // The bar whose strip the snap zones leave free; the taskbar is made after window management,
    // so it comes through this one setter.
    void setTaskbar(TaskbarPlacement* taskbar) { taskbar_ = taskbar; }
    // Frames in Qt global coordinates; the store keeps them bottom-up around the primary screen.
    // Entries with anything but four numbers are skipped one by one; the others still count.
    std::optional<QRectF> savedFrame(const QString& bundleID) const;
    void savePosition(const QString& bundleID, const QRectF& frame);

    // One look at the focused window: records its frame, or acts when it is the one seen last.
    void tick();
    void restoreAllRunning();

private:
    // A look `seconds` from now, replacing one already planned.
    void lookIn(double seconds);
    void look();
    void scheduleRestore(const platform::RunningApplication& app);
    void attemptRestore(qint64 pid, const QString& bundleID, const QRectF& target, int attempt);
    void applyFrame(const platform::RunningApplication& app, const QRectF& target);
    bool suppressed() const;

    Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Screens& screens_;
    platform::Bundle& bundle_;
    platform::Accessibility* accessibility_;
    WindowSnapper snapper_;
    TaskbarPlacement* taskbar_ = nullptr;
    std::optional<platform::TimerId> pollTimer_; // the next look, planned after a window event
    std::optional<platform::ObserverToken> workspaceObserver_;
    std::optional<platform::ObserverToken> windowsObserver_;
    std::optional<platform::WindowNumber> lastFocusedWindow_;
    std::optional<platform::ObserverToken> screenParamsObserver_;
    std::optional<QRectF> lastSeenFrame_;
    std::optional<QRectF> lastActedFrame_;
    std::optional<qint64> lastWatchedPID_;
    QSet<QString> alreadyRestored_;
    double suppressUntil_ = -1e300;
    bool unsettled_ = false; // the last look saw a frame it has not seen twice

    bool isRunning_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
