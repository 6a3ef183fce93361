#pragma once
// What the desktop tweaks offer the other subsystems: keeping awake (the hotkeys and the tray),
// and for the delegate folder peek and folder icons, the file-manager watcher, lid and sleep, and
// trackpad scrolling. `DesktopProvider` implements both.
#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

class SleepBlockerToggle {
public:
    static constexpr const char* providerName = "desktop";
    virtual ~SleepBlockerToggle() = default;
    // Switches keeping awake on or off; stores sleepBlockerEnabled itself.
    virtual void requestSleepBlockerToggle(bool on) = 0;
};

class DesktopActions : public SleepBlockerToggle {
public:
    virtual void startFolderPeek() = 0;
    virtual void stopFolderPeek() = 0;
    virtual void startDesktopFolderIcons() = 0;
    virtual void stopDesktopFolderIcons() = 0;
    // Re-renders one Desktop folder's icon now.
    virtual void refreshDesktopFolder(const QString& folder) = 0;
    // Starts reporting each folder that a new file-manager window shows.
    virtual void startFinderWatcher(std::function<void(const QString& folder)> onFolderOpened) = 0;
    // Starts calling onLidClose on every transition of the lid from open to closed.
    virtual void startLidMonitor(std::function<void()> onLidClose) = 0;

    // Whether the power settings have sleep disabled.
    virtual bool sleepDisabledOnBattery() = 0;
    virtual void setSleepAssertion(bool on) = 0;
    // The providing power source's type ("Battery Power", "AC Power"), or nothing.
    virtual std::optional<QString> currentPowerSource() = 0;
    virtual void sleepDisplayNow() = 0;
    virtual void setTrackpadScrollInverted(bool inverted) = 0;
};

} // namespace tovrika
