#pragma once
// The desktop tweaks' side of their seams: the delegate's DesktopActions and, for the hotkeys and
// the tray, the SleepBlockerToggle.
// It owns the folder peek, the Desktop folder icons, the file-manager watcher, the lid monitor, the
// keep-awake switch and the scroll direction.
#include "api/DesktopActions.h"
#include "desktop/PeekPanelView.h"
#include "desktop/SleepBlocker.h"

#include <memory>

namespace tovrika {

class DesktopFolderIcons;
class FinderWindowWatcher;
class FolderPeek;
class LidStateMonitor;
class Settings;
class TrackpadScrollDirection;

namespace platform {
class Accessibility;
class Defaults;
class DistributedNotifications;
class FolderIcons;
class GlobalPointer;
class NotificationCenter;
class PowerManagement;
class Scheduler;
class Screens;
class ScrollDirections;
class UiElements;
class WindowServer;
class Workspace;
} // namespace platform

// The platform services the desktop tweaks use; a pointer may be null where the session has no
// such service.
struct DesktopServices {
    platform::Scheduler& scheduler;
    platform::Defaults& defaults;
    platform::DistributedNotifications& distributed;
    platform::NotificationCenter* notifications = nullptr;
    platform::PowerManagement* power = nullptr;
    platform::ScrollDirections* scrollDirections = nullptr;
    platform::GlobalPointer* pointer = nullptr;
    platform::Workspace* workspace = nullptr;
    platform::Screens* screens = nullptr;
    platform::UiElements* elements = nullptr;
    platform::FolderIcons* folderIcons = nullptr;
    platform::Accessibility* accessibility = nullptr;
    platform::WindowServer* windowServer = nullptr;
};

class DesktopProvider : public DesktopActions {
public:
    // The folder peek shows its panels through `peekPanels` (none: no panel).
    DesktopProvider(Settings& settings, SleepBlocker::RiskPrompt keepAwakeRisk,
                    std::unique_ptr<PeekPanels> peekPanels, const DesktopServices& services);
    ~DesktopProvider() override;

    void startFolderPeek() override;
    void stopFolderPeek() override;
    void startDesktopFolderIcons() override;
    void stopDesktopFolderIcons() override;
    void refreshDesktopFolder(const QString& folder) override;
    void startFinderWatcher(std::function<void(const QString& folder)> onFolderOpened) override;
    void startLidMonitor(std::function<void()> onLidClose) override;
    bool sleepDisabledOnBattery() override;
    void setSleepAssertion(bool on) override;
    std::optional<QString> currentPowerSource() override;
    void sleepDisplayNow() override;
    void requestSleepBlockerToggle(bool on) override;
    void setTrackpadScrollInverted(bool inverted) override;

    FolderPeek& folderPeek() { return *folderPeek_; }
    DesktopFolderIcons& desktopFolderIcons() { return *folderIcons_; }
    FinderWindowWatcher& finderWatcher() { return *finderWatcher_; }
    LidStateMonitor& lidMonitor() { return *lidMonitor_; }
    SleepBlocker& sleepBlocker() { return *sleepBlocker_; }
    TrackpadScrollDirection& scrollDirection() { return *scrollDirection_; }

private:
    std::unique_ptr<PeekPanels> peekPanels_; // outlives the peek's panel
    std::unique_ptr<FolderPeek> folderPeek_;
    std::unique_ptr<DesktopFolderIcons> folderIcons_;
    std::unique_ptr<FinderWindowWatcher> finderWatcher_;
    std::unique_ptr<LidStateMonitor> lidMonitor_;
    std::unique_ptr<SleepBlocker> sleepBlocker_;
    std::unique_ptr<TrackpadScrollDirection> scrollDirection_;
};

} // namespace tovrika
