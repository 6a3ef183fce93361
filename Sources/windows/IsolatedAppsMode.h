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

class IsolatedAppsMode {
public:
    IsolatedAppsMode(const Settings& settings, TaskbarThumbnails& thumbnails)
        : settings_(settings), thumbnails_(thumbnails) {}
    void setEnabled(bool enabled);
    bool isEnabled() const { return observer_.has_value(); }

    void appActivated(const platform::RunningApplication& app);
    void hideWithSnapshot(const platform::RunningApplication& app);
    static bool hasFloatingWindows(qint64 pid);
    // True when at least one window was minimised.
    static bool minimizeStandardWindows(qint64 pid);

private:
    void start();
    void hideStep(qint64 pid);

    const Settings& settings_;
    TaskbarThumbnails& thumbnails_;
    std::optional<platform::ObserverToken> observer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tovrika
