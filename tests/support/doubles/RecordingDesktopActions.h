#pragma once
#include "api/DesktopActions.h"
#include "support/doubles/CallLog.h"

namespace tovrika::test {

// Records the desktop entries; keeps the watcher and lid callbacks so tests can fire them.
class RecordingDesktopActions : public DesktopActions, public Recorder {
public:
    explicit RecordingDesktopActions(std::shared_ptr<CallLog> log = nullptr) : Recorder(std::move(log)) {}
    bool sleepDisabled = false;
    std::optional<QString> powerSource;
    std::function<void(const QString&)> finderHandler;
    std::function<void()> lidHandler;

    TOVRIKA_RECORD(startFolderPeek)
    TOVRIKA_RECORD(stopFolderPeek)
    TOVRIKA_RECORD(startDesktopFolderIcons)
    TOVRIKA_RECORD(stopDesktopFolderIcons)
    void refreshDesktopFolder(const QString& folder) override {
        record("refreshDesktopFolder(" + folder + ")");
    }
    void startFinderWatcher(std::function<void(const QString&)> handler) override {
        record("startFinderWatcher");
        finderHandler = std::move(handler);
    }
    void startLidMonitor(std::function<void()> handler) override {
        record("startLidMonitor");
        lidHandler = std::move(handler);
    }
    bool sleepDisabledOnBattery() override { return sleepDisabled; }
    TOVRIKA_RECORD_BOOL(setSleepAssertion)
    std::optional<QString> currentPowerSource() override { return powerSource; }
    TOVRIKA_RECORD(sleepDisplayNow)
    TOVRIKA_RECORD_BOOL(requestSleepBlockerToggle)
    TOVRIKA_RECORD_BOOL(setTrackpadScrollInverted)
};

} // namespace tovrika::test
