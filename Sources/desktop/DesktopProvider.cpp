#include "desktop/DesktopProvider.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "desktop/SleepBlocker.h"
#include "desktop/TrackpadScrollDirection.h"

namespace tovrika {

DesktopProvider::DesktopProvider(Settings& settings, SleepBlocker::RiskPrompt keepAwakeRisk,
                                 std::unique_ptr<PeekPanels> peekPanels, const DesktopServices& s)
    : peekPanels_(std::move(peekPanels)),
      folderPeek_(std::make_unique<FolderPeek>(
          peekPanels_.get(),
          FolderPeek::Services{&s.scheduler, s.pointer, s.workspace, s.screens, s.elements})),
      folderIcons_(std::make_unique<DesktopFolderIcons>(&s.scheduler, &s.defaults, s.folderIcons)),
      finderWatcher_(std::make_unique<FinderWindowWatcher>(FinderWindowWatcher::Services{
          s.workspace, s.accessibility, &s.scheduler, s.windowServer, s.elements})),
      lidMonitor_(std::make_unique<LidStateMonitor>(s.power)),
      sleepBlocker_(std::make_unique<SleepBlocker>(settings, std::move(keepAwakeRisk), s.scheduler, s.power,
                                                   s.notifications)),
      scrollDirection_(std::make_unique<TrackpadScrollDirection>(settings, s.defaults, s.distributed,
                                                                 s.scrollDirections, s.notifications)) {}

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
    return sleepBlocker_->isDisableSleepOnBatteryActive();
}
void DesktopProvider::setSleepAssertion(bool on) {
    sleepBlocker_->setAssertion(on);
}
std::optional<QString> DesktopProvider::currentPowerSource() {
    return sleepBlocker_->currentPowerSource();
}
void DesktopProvider::sleepDisplayNow() {
    sleepBlocker_->sleepDisplayNow();
}
void DesktopProvider::requestSleepBlockerToggle(bool on) {
    sleepBlocker_->requestToggle(on, nullptr);
}
void DesktopProvider::setTrackpadScrollInverted(bool inverted) {
    scrollDirection_->setInverted(inverted);
}
} // namespace tovrika
