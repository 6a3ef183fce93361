#pragma once
// Keeps one application (with its composer group) on screen: activating a regular application hides
// every other visible regular application.
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"

#include <memory>
#include <optional>

namespace tovrika {

class Settings;
class TaskbarThumbnails;
namespace platform {
class Accessibility;
class Processes;
class Scheduler;
class WindowServer;
} // namespace platform

class IsolatedAppsMode {
public:
    // Without the window server no window counts as floating; without the accessibility service
    // no window is minimised or restored.
    IsolatedAppsMode(const Settings& settings, TaskbarThumbnails& thumbnails, platform::Workspace& workspace,
                     platform::Processes& processes, platform::Scheduler& scheduler,
                     platform::Accessibility* accessibility, platform::WindowServer* windowServer)
        : settings_(settings), thumbnails_(thumbnails), workspace_(workspace), processes_(processes),
          scheduler_(scheduler), accessibility_(accessibility), windowServer_(windowServer) {}
    void setEnabled(bool enabled);
    bool isEnabled() const { return observer_.has_value(); }

    void appActivated(const platform::RunningApplication& app);
    void hideWithSnapshot(const platform::RunningApplication& app);
    bool hasFloatingWindows(qint64 pid) const;
    // True when at least one window was minimised.
    bool minimizeStandardWindows(qint64 pid);

private:
    void start();
    void hideStep(qint64 pid);

    const Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    platform::Workspace& workspace_;
    platform::Processes& processes_;
    platform::Scheduler& scheduler_;
    platform::Accessibility* accessibility_;
    platform::WindowServer* windowServer_;
    std::optional<platform::ObserverToken> observer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
