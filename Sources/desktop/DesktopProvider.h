#pragma once
// The desktop tweaks' side of their seam: the running program installs one as the DesktopActions.
#include "desktop/DesktopActions.h"

namespace tovrika {

class DesktopProvider : public DesktopActions {
public:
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
    bool isFrontmostFileManager() override;
    bool clipboardHasFileableContent() override;
    void pasteToFile() override;
};

} // namespace tovrika
