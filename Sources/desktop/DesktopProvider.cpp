#include "desktop/DesktopProvider.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "desktop/SleepBlocker.h"
#include "desktop/TrackpadScrollDirection.h"

namespace tovrika {

DesktopProvider::DesktopProvider()
    : folderPeek_(std::make_unique<FolderPeek>()), folderIcons_(std::make_unique<DesktopFolderIcons>()),
      finderWatcher_(std::make_unique<FinderWindowWatcher>()),
      lidMonitor_(std::make_unique<LidStateMonitor>()) {}

DesktopProvider::~DesktopProvider() = default;

void DesktopProvider::startFolderPeek() {
    folderPeek_->start();
}
void DesktopProvider::stopFolderPeek() {
    folderPeek_->stop();
}
void DesktopProvider::startDesktopFolderIcons() {
    folderIcons_->start();
}
void DesktopProvider::stopDesktopFolderIcons() {
    folderIcons_->stop();
}
void DesktopProvider::refreshDesktopFolder(const QString& folder) {
    folderIcons_->forceRefresh(folder);
}

void DesktopProvider::startFinderWatcher(std::function<void(const QString&)> onFolderOpened) {
    finderWatcher_->onFolderOpened = std::move(onFolderOpened);
    finderWatcher_->start();
}

void DesktopProvider::startLidMonitor(std::function<void()> onLidClose) {
    lidMonitor_->onLidClose = std::move(onLidClose);
    lidMonitor_->start();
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
} // namespace tovrika
