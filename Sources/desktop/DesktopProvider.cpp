#include "desktop/DesktopProvider.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "desktop/PasteToFile.h"
#include "desktop/SleepBlocker.h"
#include "desktop/TrackpadScrollDirection.h"

namespace tovrika {

void DesktopProvider::startFolderPeek() {
    FolderPeek::shared().start();
}
void DesktopProvider::stopFolderPeek() {
    FolderPeek::shared().stop();
}
void DesktopProvider::startDesktopFolderIcons() {
    DesktopFolderIcons::shared().start();
}
void DesktopProvider::stopDesktopFolderIcons() {
    DesktopFolderIcons::shared().stop();
}
void DesktopProvider::refreshDesktopFolder(const QString& folder) {
    DesktopFolderIcons::shared().forceRefresh(folder);
}

void DesktopProvider::startFinderWatcher(std::function<void(const QString&)> onFolderOpened) {
    FinderWindowWatcher::shared().onFolderOpened = std::move(onFolderOpened);
    FinderWindowWatcher::shared().start();
}

void DesktopProvider::startLidMonitor(std::function<void()> onLidClose) {
    LidStateMonitor::shared().onLidClose = std::move(onLidClose);
    LidStateMonitor::shared().start();
}

bool DesktopProvider::sleepDisabledOnBattery() {
    return SleepBlocker::isDisableSleepOnBatteryActive();
}
void DesktopProvider::setSleepAssertion(bool on) {
    SleepBlocker::setAssertion(on);
}
std::optional<QString> DesktopProvider::currentPowerSource() {
    return SleepBlocker::currentPowerSource();
}
void DesktopProvider::sleepDisplayNow() {
    SleepBlocker::sleepDisplayNow();
}
void DesktopProvider::requestSleepBlockerToggle(bool on) {
    SleepBlocker::requestToggle(on, nullptr);
}
void DesktopProvider::setTrackpadScrollInverted(bool inverted) {
    TrackpadScrollDirection::setInverted(inverted);
}
bool DesktopProvider::isFrontmostFileManager() {
    return PasteToFile::isFrontmostFileManager();
}
bool DesktopProvider::clipboardHasFileableContent() {
    return PasteToFile::clipboardHasFileableContent();
}
void DesktopProvider::pasteToFile() {
    PasteToFile::run();
}

} // namespace tovrika
